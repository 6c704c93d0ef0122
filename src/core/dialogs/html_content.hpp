// The HTML page of the dialogs: a Tag 1 ThtmlLite shows the support folder's "index.htm"
// (or a hint naming the file to add), its link clicks open web links, play sounds and start
// programs, and a page's meta refresh replaces it after its delay when the viewer still
// shows it then. One refresh can be pending for the whole program.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/dialog_pool.hpp"
#include "platform/dialog_view.hpp"
#include "platform/link_actions.hpp"

namespace setup::dialogs {

inline constexpr char kHtmlHint[] =
    "Add an index.htm file to your project to display it here, along with any other additional "
    "support/linked files.";

// What a click on a link of the page does.
struct LinkClickDecision {
  enum class Action {
    LeaveToViewer,  // not handled: the viewer follows the link itself
    ShellOpen,      // a mailto or http link, opened by the shell as written
    PlaySound,      // a .wav file, played without waiting
    StartProgram,   // an .exe file, started with the parameters
  };
  Action action = Action::LeaveToViewer;
  std::string file;        // PlaySound, StartProgram: the file as the page names it
  std::string parameters;  // StartProgram
  bool Handled() const { return action != Action::LeaveToViewer; }
};

// The decision for a clicked link, as the page writes it. A link with a scheme (a ":" at
// its third character or later) other than "file:" is opened by the shell when it is a
// mailto or http link and left to the viewer otherwise. Any other link names a local file:
// of its first 255 characters, the text after the first blank (else after the first "?")
// is the parameter text; a .WAV file is played and an .EXE file started, any other file is
// left to the viewer.
LinkClickDecision DecideLinkClick(std::string_view link);

// The file a page's meta refresh names: the support folder + the URL as a path (when the
// URL holds a "/", a "file:///" or else "file://" goes, "|" becomes ":" and "/" "\").
std::string MetaRefreshTarget(std::string_view support_folder, std::string_view url);

class HtmlContent : public DialogContent {
 public:
  HtmlContent(DialogView& view, LinkActions& actions) : view_(view), actions_(actions) {}

  void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) override;
  bool HtmlLinkClick(DialogPool& pool, PoolDialog& dialog, size_t component, const std::string& link) override;
  void HtmlMetaRefresh(DialogPool& pool, PoolDialog& dialog, size_t component, int delay,
                       const std::string& url) override;
  void MetaTimer(DialogPool& pool, PoolDialog& dialog) override;

 private:
  DialogView& view_;
  LinkActions& actions_;
  // The pending refresh: the file to load, the dialog and viewer that asked for it, and the
  // file that viewer showed then.
  bool pending_ = false;
  std::string target_;
  uintptr_t window_ = 0;
  size_t component_ = 0;
  std::string shown_file_;
};

}  // namespace setup::dialogs
