#include "dialogs/movie_content.hpp"

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "dialogs/component_props.hpp"
#include "support/file_utils.hpp"

namespace setup::dialogs {

namespace {

bool IsFrame(const FormComponent& c) { return c.Is(ControlClass::Flash); }

std::string InFolder(std::string folder, const char* name) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + name;
}

}  // namespace

void LoadMovie(FormComponent& frame, const std::string& path, FileSystem& files) {
  ControlState& s = frame.state;
  s.movie = path;
  s.movie_playing = false;
  const std::optional<MovieFrameSize> size = ReadMovieFrameSize(files, path);
  // A size of -1 by -1 marks a movie whose frame size could not be read.
  s.movie_width = size ? size->width : -1;
  s.movie_height = size ? size->height : -1;
  // Counting each load makes a repeated load of the same path show up as a change of state.
  ++s.movie_loads;
}

std::optional<MovieFrameSize> ReadMovieFrameSize(FileSystem& files, const std::string& path) {
  std::unique_ptr<ByteSource> file = files.OpenForReading(path);
  if (!file) return std::nullopt;
  std::string header(kMovieHeaderBytes, '\0');
  if (!file->ReadAt(0, header.data(), header.size())) return std::nullopt;
  return MovieFrameSizeOf(header);
}

// Without a loaded movie this leaves the frame stopped, so LoadMovie, which also resets the
// playing flag, has to come first.
void PlayMovie(FormComponent& frame) { frame.state.movie_playing = !frame.state.movie.empty(); }

void StopMovie(FormComponent& frame) {
  frame.state.movie.clear();
  frame.state.movie_playing = false;
}

void MovieContent::PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) {
  FormModel& form = dialog.form;
  if (component == 0 || component >= form.components.size() || !IsFrame(form.components[component])) return;
  FormComponent& frame = form.components[component];
  // Set before the Tag check, so frames with other tags get it too.
  frame.state.player_source = InFolder(pool.SupportFolder(), kPlayerFile);
  if (TagOf(form, component) != 1) return;
  const std::string movie = InFolder(pool.SupportFolder(), kMovieFile);
  if (FileExists(pool.Files(), movie)) {
    LoadMovie(frame, movie, pool.Files());
    PlayMovie(frame);
  } else {
    (void)form.SetPropertyText(component, "Caption", kMovieHint);
  }
}

void MovieContent::ReleaseComponent(PoolDialog& dialog, size_t component) {
  FormModel& form = dialog.form;
  if (component < form.components.size() && IsFrame(form.components[component])) StopMovie(form.components[component]);
}

}  // namespace setup::dialogs
