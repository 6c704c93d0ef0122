// The text family: labels and static texts, edits and masked edits (the mask's own typing),
// memos and rich edits (formatted text streamed in); their window styles, contents and
// notifications.
#include "form_view/edits_win.hpp"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "system_library_win.hpp"

namespace setup {

using forms::ControlClass;

namespace {

const char* RichEditClass() {
  static const char* cls = SystemLibrary("riched20.dll") ? "RichEdit20A" : nullptr;
  return cls;
}

}  // namespace

// Formatted text (RTF) into a rich edit, replacing what it shows.
struct RichSource {
  const std::string* text;
  size_t at;
};
static DWORD CALLBACK ReadRichSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* s = reinterpret_cast<RichSource*>(cookie);
  const size_t n = std::min(static_cast<size_t>(std::max<LONG>(wanted, 0)), s->text->size() - s->at);
  std::memcpy(buffer, s->text->data() + s->at, n);
  s->at += n;
  *given = static_cast<LONG>(n);
  return 0;
}
static void StreamRichText(HWND w, const std::string& rtf) {
  RichSource source{&rtf, 0};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadRichSource;
  SendMessageA(w, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

static DWORD TextStyle(const FormProperties& p, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
  DWORD s = 0;
  auto border = [&] {
    if (p.Text(i, "BorderStyle") != "bsNone") ex |= WS_EX_CLIENTEDGE;
  };
  switch (k) {
    case ControlClass::Label: {
      cls = "STATIC";
      s |= SS_NOTIFY;
      const std::string a = p.Text(i, "Alignment");
      s |= a == "taCenter"         ? SS_CENTER
           : a == "taRightJustify" ? SS_RIGHT
           : p.Bool(i, "WordWrap") ? SS_LEFT
                                   : SS_LEFTNOWORDWRAP;
      if (!p.Bool(i, "ShowAccelChar")) s |= SS_NOPREFIX;
      if (p.Text(i, "Layout") == "tlCenter" && !p.Bool(i, "WordWrap")) s |= SS_CENTERIMAGE;
      break;
    }
    case ControlClass::StaticText: {
      cls = "STATIC";
      s |= SS_NOTIFY | TabStop(p, i);
      const std::string a = p.Text(i, "Alignment");
      s |= a == "taCenter" ? SS_CENTER : a == "taRightJustify" ? SS_RIGHT : SS_LEFT;
      if (!p.Bool(i, "ShowAccelChar")) s |= SS_NOPREFIX;
      const std::string b = p.Text(i, "BorderStyle");
      if (b == "sbsSunken") s |= SS_SUNKEN;
      if (b == "sbsSingle") s |= WS_BORDER;
      break;
    }
    case ControlClass::Edit:
    case ControlClass::MaskEdit: {
      cls = "EDIT";
      s |= ES_AUTOHSCROLL | TabStop(p, i);
      border();
      if (p.Bool(i, "ReadOnly")) s |= ES_READONLY;
      const std::string c = p.Text(i, "CharCase");
      if (c == "ecUpperCase") s |= ES_UPPERCASE;
      if (c == "ecLowerCase") s |= ES_LOWERCASE;
      if (p.Text(i, "PasswordChar") != "#0") s |= ES_PASSWORD;
      break;
    }
    case ControlClass::Memo:
    case ControlClass::RichEdit: {
      cls = k == ControlClass::RichEdit && RichEditClass() ? RichEditClass() : "EDIT";
      s |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | TabStop(p, i);
      border();
      const std::string sb = p.Text(i, "ScrollBars");
      if (k == ControlClass::RichEdit || sb == "ssVertical" || sb == "ssBoth") s |= WS_VSCROLL;
      if (k == ControlClass::RichEdit || sb == "ssHorizontal" || sb == "ssBoth") s |= WS_HSCROLL;
      if (!p.Bool(i, "WordWrap")) s |= ES_AUTOHSCROLL;
      const std::string a = p.Text(i, "Alignment");
      if (a == "taCenter") s |= ES_CENTER;
      if (a == "taRightJustify") s |= ES_RIGHT;
      break;
    }
    default:
      break;
  }
  return s;
}

// A masked edit takes typed characters only where its mask allows them, skips literals and
// blanks what is erased; the window shows the mask's text, and the change notification that
// setting it sends writes the model.
static LRESULT MaskEditProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  FormSite* site = SiteOf(window);
  FormControl* c = site ? site->ControlOf(window) : nullptr;
  if (!c || !c->old_proc) return DefWindowProcA(window, message, wparam, lparam);
  const WNDPROC old = c->old_proc;
  forms::EditMask* mask = c->edit_mask.get();
  if (!mask || (GetWindowLongA(window, GWL_STYLE) & ES_READONLY))
    return CallWindowProcA(old, window, message, wparam, lparam);
  DWORD start = 0, end = 0;
  CallWindowProcA(old, window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  auto show = [&](size_t caret) {
    const std::string text = mask->Display();
    CallWindowProcA(old, window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    CallWindowProcA(old, window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
  };
  auto type = [&](std::string_view keys) {
    size_t caret = start;
    if (end > start) mask->Clear(start, end);
    bool typed = false;
    for (char ch : keys)
      if (auto next = mask->Type(caret, ch)) {
        caret = *next;
        typed = true;
      }
    if (!typed && end <= start) {
      MessageBeep(MB_OK);
      return;
    }
    show(caret);
  };
  switch (message) {
    case WM_CHAR: {
      const char ch = static_cast<char>(wparam);
      if (ch == '\b') {
        if (end > start) {
          mask->Clear(start, end);
          show(start);
        } else {
          show(mask->Backspace(start));
        }
        return 0;
      }
      if (static_cast<unsigned char>(ch) < 32) break;  // copy, cut, paste and the like
      type(std::string_view(&ch, 1));
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_DELETE) {
        mask->Clear(start, end > start ? end : start + 1);
        show(start);
        return 0;
      }
      break;
    case WM_PASTE:
      if (OpenClipboard(window)) {
        std::string text;
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
          if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
          GlobalUnlock(data);
        }
        CloseClipboard();
        type(text);
      }
      return 0;
    case WM_CUT:
      CallWindowProcA(old, window, WM_COPY, 0, 0);
      mask->Clear(start, end);
      show(start);
      return 0;
    default:
      break;
  }
  return CallWindowProcA(old, window, message, wparam, lparam);
}

static void CreateText(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::RichEdit)
    SendMessageA(c.hwnd, EM_SETBKGNDCOLOR, 0, site.props.Color(c.index, "Color", GetSysColor(COLOR_WINDOW)));
  if (c.kind == ControlClass::MaskEdit) {
    forms::EditMask mask(site.props.Text(c.index, "EditMask"));
    if (!mask.Empty()) {
      c.edit_mask = std::make_unique<forms::EditMask>(mask);
      c.old_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guarded<MaskEditProcBody>)));
    }
  }
}

static void UpdateText(FormSite& site, FormControl& c) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  const ControlClass k = c.kind;
  HWND w = c.hwnd;
  switch (k) {
    case ControlClass::Label:
    case ControlClass::StaticText:
      ShowCaption(site, c);
      break;
    case ControlClass::Edit:
    case ControlClass::MaskEdit: {
      if (c.edit_mask) {
        // A masked edit shows its literals and blanks around the text.
        c.edit_mask->SetText(p.Text(i, "Text"));
        ShowText(w, c.edit_mask->Display());
      } else {
        ShowText(w, p.Text(i, "Text"));
      }
      SendMessageA(w, EM_SETREADONLY, p.Bool(i, "ReadOnly"), 0);
      SendMessageA(w, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(0, p.Int(i, "MaxLength"))), 0);
      const std::string pc = p.Text(i, "PasswordChar");
      if (pc != "#0" && !pc.empty()) SendMessageA(w, EM_SETPASSWORDCHAR, static_cast<unsigned char>(pc[0]), 0);
      break;
    }
    case ControlClass::Memo:
    case ControlClass::RichEdit: {
      const std::string& rich = site.model.components[i].state.rich_text;
      if (k == ControlClass::RichEdit && !rich.empty() && RichEditClass()) {
        if (c.rich_shown != rich) StreamRichText(w, rich);
        c.rich_shown = rich;
        break;
      }
      c.rich_shown.clear();
      std::string lines = p.Text(i, "Lines");
      if (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
      ShowText(w, lines);
      break;
    }
    default:
      break;
  }
}

static void TextCommand(FormSite& site, FormControl& c, int code) {
  const size_t i = c.index;
  switch (c.kind) {
    case ControlClass::Label:
    case ControlClass::StaticText:
      if (code == STN_CLICKED && c.kind == ControlClass::Label) site.Click(i);
      break;
    case ControlClass::Edit:
    case ControlClass::MaskEdit:
      if (code == EN_CHANGE) {
        site.Store(i, "Text", c.edit_mask ? c.edit_mask->Text() : WindowText(c.hwnd));
        site.Change(i);
      }
      break;
    default:
      break;
  }
}

const ControlAdapter kTexts = {.style = TextStyle, .create = CreateText, .update = UpdateText, .command = TextCommand};

}  // namespace setup
