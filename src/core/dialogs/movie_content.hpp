// The movie frames' part of the dialogs' contents. Every TFlashFrame learns where the player
// control's own copy lies (support folder + "flash.ocx"); a Tag 1 frame loads and plays the
// support folder's "movie.swf", or shows a hint naming the file to add; restoring the dialog
// stops the movie and lets the player go. The runtime only writes the frame's ControlState
// (form_model.hpp); the view makes, plays and releases the player to match.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "dialogs/dialog_pool.hpp"
#include "forms/movie_header.hpp"

namespace setup::dialogs {

inline constexpr char kMovieFile[] = "movie.swf";
inline constexpr char kPlayerFile[] = "flash.ocx";
inline constexpr char kMovieHint[] = "Add a movie.swf file to your project to display it here.";

// What the runtime asks of a frame's player. LoadMovie asks for a new player showing the movie
// at `path` and reads the movie's frame size; PlayMovie starts it; StopMovie stops it and
// releases the player.
void LoadMovie(FormComponent& frame, const std::string& path, FileSystem& files);
void PlayMovie(FormComponent& frame);
void StopMovie(FormComponent& frame);

// The frame size of a movie file; nullopt when the file cannot be opened or read, is shorter
// than the header, or is compressed.
std::optional<MovieFrameSize> ReadMovieFrameSize(FileSystem& files, const std::string& path);

class MovieContent : public DialogContent {
 public:
  void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) override;
  void ReleaseComponent(PoolDialog& dialog, size_t component) override;
};

}  // namespace setup::dialogs
