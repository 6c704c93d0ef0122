#include "dialogs/html_content.hpp"

#include <algorithm>

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "dialogs/component_props.hpp"
#include "support/file_utils.hpp"

namespace setup::dialogs {

namespace {

bool IsHtmlViewer(const FormComponent& c) { return c.Is(ControlClass::Html); }

// The extension of a file name from its last "." after the last folder separator.
std::string UpperExtension(std::string_view file) {
  const size_t separator = file.find_last_of("\\/:");
  const size_t dot = file.find_last_of('.');
  // A dot inside a folder name does not count: "a.b\page" has its last dot at 1 and its separator
  // at 3, so the result is empty.
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return "";
  return UpperAscii(file.substr(dot));
}

// Removes the first occurrence of `what` (ignoring case); false when there is none.
bool EraseFirst(std::string& text, std::string_view what) {
  // The position is found in the upper-case copy but used on the original, so both must have the
  // same length.
  const std::string upper = UpperAscii(text);
  const size_t at = upper.find(UpperAscii(what));
  if (at == std::string::npos) return false;
  text.erase(at, what.size());
  return true;
}

}  // namespace

LinkClickDecision DecideLinkClick(std::string_view link) {
  LinkClickDecision d;
  const std::string upper = UpperAscii(link);
  const size_t colon = link.find(':');
  // A colon at index 1 is a drive letter, so "C:\a.wav" goes on to the local file branch.
  if (colon != std::string_view::npos && colon >= 2 && upper.find("FILE:") == std::string::npos) {
    if (upper.find("MAILTO:") != std::string::npos || upper.find("HTTP:") != std::string::npos) {
      d.action = LinkClickDecision::Action::ShellOpen;
      d.file = std::string(link);
    }
    return d;
  }
  const std::string_view src = link.substr(0, 255);
  size_t split = src.find(' ');
  // The blank wins over "?": "run.exe /a?b" gives the file "run.exe" and the parameters "/a?b".
  if (split == std::string_view::npos) split = src.find('?');
  d.file = std::string(src.substr(0, split));
  if (split != std::string_view::npos) d.parameters = std::string(src.substr(split + 1));
  const std::string extension = UpperExtension(d.file);
  if (extension == ".WAV") d.action = LinkClickDecision::Action::PlaySound;
  if (extension == ".EXE") d.action = LinkClickDecision::Action::StartProgram;
  if (!d.Handled()) d.parameters.clear();
  return d;
}

std::string MetaRefreshTarget(std::string_view support_folder, std::string_view url) {
  std::string path(url);
  if (path.find('/') != std::string::npos) {
    if (!EraseFirst(path, "file:///")) EraseFirst(path, "file://");
    std::replace(path.begin(), path.end(), '|', ':');
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return IncludeTrailingBackslash(support_folder) + path;
}

void HtmlContent::PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) {
  // The index must be valid here, as only 0, the dialog itself, is filtered out before the lookup.
  if (component == 0 || !IsHtmlViewer(dialog.form.components[component]) || TagOf(dialog.form, component) != 1) return;
  HtmlViewer* viewer = view_.Html(dialog.form, component);
  if (!viewer) return;
  const std::string index = IncludeTrailingBackslash(pool.SupportFolder()) + "index.htm";
  if (FileExists(pool.Files(), index)) {
    viewer->LoadFile(index);
  } else {
    viewer->LoadText(kHtmlHint);
  }
}

bool HtmlContent::HtmlLinkClick(DialogPool&, PoolDialog& dialog, size_t component, const std::string& link) {
  const LinkClickDecision d = DecideLinkClick(link);
  if (d.action == LinkClickDecision::Action::ShellOpen) {
    actions_.ShellOpen(d.file);
    return true;
  }
  // Returning false hands the click back, so the viewer follows the link itself.
  if (!d.Handled()) return false;
  // The file relative to the page shown.
  const HtmlViewer* viewer = view_.Html(dialog.form, component);
  const std::string path = viewer ? viewer->ExpandLink(d.file) : d.file;
  if (d.action == LinkClickDecision::Action::PlaySound) {
    actions_.PlaySoundFile(path);
  } else {
    actions_.StartProgram(path, d.parameters);
  }
  return true;
}

void HtmlContent::HtmlMetaRefresh(DialogPool& pool, PoolDialog& dialog, size_t component, int delay,
                                  const std::string& url) {
  const std::string target = MetaRefreshTarget(pool.SupportFolder(), url);
  // A missing target returns before the record is touched, so an earlier pending refresh stays as
  // it was.
  if (!FileExists(pool.Files(), target)) return;
  const HtmlViewer* viewer = view_.Html(dialog.form, component);
  pending_ = true;
  target_ = target;
  window_ = dialog.window;
  component_ = component;
  shown_file_ = viewer ? viewer->CurrentFile() : "";
  // Clamping comes before the cast, so a negative delay becomes 0 and the largest product,
  // 86,400,000 ms, fits in 32 bits.
  view_.StartMetaTimer(dialog.window, static_cast<uint32_t>(std::clamp(delay, 0, 86400)) * 1000u);
}

void HtmlContent::MetaTimer(DialogPool& pool, PoolDialog& dialog) {
  view_.StopMetaTimer();
  if (!pending_ || dialog.window != window_) return;
  // Cleared ahead of the checks below, so a refresh that they drop is not tried again.
  pending_ = false;
  if (component_ >= dialog.form.components.size()) return;
  HtmlViewer* viewer = view_.Html(dialog.form, component_);
  // The user went to another page in the meantime: that page stays.
  if (!viewer || !SameTextIgnoringCase(viewer->CurrentFile(), shown_file_)) return;
  // A failed load leaves the caption alone; otherwise the dialog takes over the new page's title.
  if (!viewer->LoadFile(target_)) return;
  (void)dialog.form.SetPropertyText(0, "Caption", viewer->Title());
  pool.Update(dialog, 0);
}

}  // namespace setup::dialogs
