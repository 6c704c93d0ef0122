// What the form view's control families share: one component's window and the state the
// window classes do not keep (FormControl), and the ControlAdapter table by ControlClass with
// the hooks a family gives its classes, which read the form through FormProperties
// (form_properties_win.hpp). The window itself, its creation and its dispatch stay in the
// view (form_view_win.cpp); the families live in this folder, one file each.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <ocidl.h>

#include <memory>
#include <string>
#include <vector>

#include "form_view/form_properties_win.hpp"
#include "forms/control_class.hpp"
#include "forms/edit_mask.hpp"
#include "movie_frame_win.hpp"

namespace setup {

// One component's window and the state the window classes do not keep.
struct FormControl {
  size_t index = 0;
  forms::ControlClass kind = forms::ControlClass::Unknown;
  HWND hwnd = nullptr;
  ATOM name_atom = 0;
  HFONT font = nullptr;     // owned by the view's font cache
  HBRUSH brush = nullptr;   // the control's background
  HBRUSH see_through = nullptr;  // a transparent control's picture of what lies beneath it
  COLORREF color = 0, font_color = 0;
  bool transparent = false;
  IPicture* picture = nullptr;      // TImage, TBitBtn and TSpeedButton glyphs
  std::string data_error;           // why stored data (picture, glyph, nodes) is not shown
  std::vector<HTREEITEM> nodes;     // TTreeView: the nodes in depth-first order
  std::unique_ptr<forms::EditMask> edit_mask;  // TMaskEdit with an EditMask
  std::string animation;            // TAnimate: what was opened, and whether it plays
  std::vector<bool> checks;         // TCheckListBox
  std::vector<std::string> paths;   // folder controls: the path of each item
  std::string folder;               // folder controls: the folder shown, with a backslash
  std::string mask = "*.*";         // TFileListBox
  WNDPROC old_proc = nullptr;       // subclassed controls
  std::string rich_shown;           // TRichEdit: the formatted text streamed in last
  RECT bounds{};                    // in the parent's client coordinates, screen pixels
  std::unique_ptr<MovieFrame> movie;  // TFlashFrame: its player

  ~FormControl() {
    if (picture) picture->Release();
    if (brush) DeleteObject(brush);
    if (see_through) DeleteObject(see_through);
  }
};

// What a family does for its classes; a hook left null is not needed by that class.
struct ControlAdapter {
  // Paints a window the view draws itself (containers and graphic controls).
  void (*paint)(const FormProperties&, FormControl&, HDC) = nullptr;
};

// The hooks of a class; none for the classes whose family is still in the view.
ControlAdapter AdapterOf(forms::ControlClass k);

}  // namespace setup
