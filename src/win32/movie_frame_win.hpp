// The movie frame of the Win32 form view (TFlashFrame): a panel without bevels that hosts the
// movie player, an ActiveX control, as an in-place active child window through a small OLE
// container site of its own. The frame follows what the runtime put into the component's
// ControlState (dialogs/form_model.hpp): every load asked for makes a new player that shows
// the movie, a playing request starts it, and an emptied movie stops and releases it.
//
// Loading a movie (Follow, for a new load):
// 1. The player is created by its class id. When that fails and AutoRegisterFlash is set, the
//    player's own copy (ControlState::player_source) is copied into the Windows system folder
//    as "flash.ocx" (a file already there is never replaced: that file is registered
//    instead), loaded by its full path, registered through its DllRegisterServer when it
//    exports one, unloaded, and the player created once more.
// 2. Without a player the frame's caption becomes kNoPlayerCaption; nothing else happens.
// 3. Movie (dispatch id 102) := the movie's path.
// 4. AutoSize with a readable frame size: the frame's client area takes the movie's size.
// 5. AutoScale: the player fills the frame's client area; otherwise it stands at the frame's
//    top-left corner, 2 pixels narrower and lower than the movie when its size is readable,
//    else at the size the control asks for.
// 6. Loop (dispatch id 106) := Loop, errors ignored; one WM_LBUTTONDOWN (left button, 0,0)
//    to the player's window activates it.
// Play and Stop are called by name. Nothing here throws or shows a message: a player that
// cannot be made, registered or driven leaves the frame with its caption.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "forms/form_model.hpp"

namespace setup {

inline constexpr char kNoPlayerCaption[] = "Unable to play Flash movie";
// The player's class id.
inline constexpr CLSID kMoviePlayerClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

class MovieFrame {
 public:
  // `frame` is the frame's window, which the view creates and destroys.
  explicit MovieFrame(HWND frame);
  ~MovieFrame();  // releases the player
  MovieFrame(const MovieFrame&) = delete;
  MovieFrame& operator=(const MovieFrame&) = delete;

  // Brings the player in step with component `index` of the model: its state and its
  // AutoSize, AutoRegisterFlash, AutoScale and Loop. Writes what the frame itself changes
  // back into the model: the caption when no player can be made, and Width and Height (in
  // design pixels: `dpi` over `design_dpi`) when AutoSize sizes the frame.
  void Follow(forms::FormModel& model, size_t index, int dpi, int design_dpi);
  // Places the player in the frame again after the frame moved or changed size.
  void Layout();
  // The player's window, nullptr without a player (or for a player without a window).
  HWND PlayerWindow() const;

  struct Player;  // movie_frame_win.cpp

 private:
  bool CreatePlayer();
  void ReleasePlayer();
  void Load(forms::FormModel& model, size_t index, int dpi, int design_dpi);

  HWND frame_;
  std::unique_ptr<Player> player_;
  uint32_t loads_seen_ = 0;
  bool playing_ = false;
  bool auto_scale_ = true;
  int movie_width_ = -1, movie_height_ = -1;
};

// Registers the player from `source`: copies it into `system_folder` as "flash.ocx" unless a
// file of that name is there already, loads that file by its full path, calls its
// DllRegisterServer when it exports one, and unloads it. True when DllRegisterServer was
// called (its result is not looked at).
bool RegisterMoviePlayer(const std::string& source, const std::string& system_folder);

}  // namespace setup
