// The movie frames' contents: where the player comes from, the movie a Tag 1 frame plays or
// the hint it shows, and the player's release when the dialog is restored.
#include "dialogs/movie_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_pool_harness.hpp"

namespace setup::testing {
namespace {

// A movie of 550 × 400 pixels: Nbits 15, then 0, 11000, 0, 8000 twips.
std::string Movie(const char* signature = "FWS") {
  // The signature is followed by version 6 and the file length as four little-endian bytes, 0x19 =
  // 25. The explicit count of 4 is needed because a plain literal would end at its first zero
  // byte.
  std::string header = std::string(signature) + "\x06" + std::string("\x19\x00\x00\x00", 4);
  // The rectangle is packed bit by bit: 5 bits for the width of a field, then four fields of 15
  // bits, 65 bits in all and so 9 bytes. 0x78 starts with 01111 = 15. At 20 twips to a pixel,
  // 11000 gives 550 and 8000 gives 400.
  header += std::string("\x78\x00\x05\x5F\x00\x00\x0F\xA0\x00", 9);
  // So far there are 3 + 1 + 4 + 9 = 17 bytes; zeros fill the rest up to the 25 that the length
  // field promises.
  header.resize(25, '\0');
  return header;
}

// The two frames differ in their Tag only, so any difference in how they are treated comes from
// it. The shared caption shows whether a hint was written over it.
constexpr char kFrames[] =
    "object Movie1: TFlashFrame\n Tag = 1\n Caption = 'designed'\nend\n"
    "object Other1: TFlashFrame\n Caption = 'designed'\nend\n";

// The order of the members matters: contents holds a pointer to movie, and pool holds one to
// contents and uses view, files and ui. Members are built from top to bottom and destroyed in
// reverse, so the pool goes before the things it refers to.
struct MovieHarness {
  HostFileSystem files;
  FakeDialogView view;
  ScriptedUi ui;
  VariableStore vars;
  RunSettings settings;
  dialogs::MovieContent movie;
  dialogs::DialogContentList contents{{&movie}};
  dialogs::DialogPool pool{view, files, ui, &contents};

  // Loads the dialog but does not prepare it. Each test first puts its movie file in place, or
  // leaves it out, and then calls PrepareDialog itself.
  MovieHarness() {
    pool.InitDialogPool(kSupport, false);
    pool.BeginRun(vars, settings);
    pool.LoadDialog("0", WriteDialog(files, "D", DialogText("D", kFrames)));
  }
  forms::FormModel& Form() { return pool.FindDialog("0")->form; }
  size_t Index(const char* name) { return *Form().FindAny(name); }
  const forms::ControlState& State(const char* name) { return Form().components[Index(name)].state; }
  std::string Caption(const char* name) { return Form().GetPropertyText(Index(name), "Caption").text; }
  // The view's updates pile up, so a test that wants to know about one step must clear them before
  // it.
  bool Updated(const char* name) { return std::count(view.updates.begin(), view.updates.end(), name) > 0; }
};

TEST(MovieContent, TagOneFramePlaysTheSupportFoldersMovie) {
  MovieHarness h;
  h.files.MakeFile(std::string(kSupport) + "movie.swf", Movie());
  h.pool.PrepareDialog("0");

  const forms::ControlState& s = h.State("Movie1");
  EXPECT_EQ(s.movie, std::string(kSupport) + "movie.swf");
  EXPECT_EQ(s.player_source, std::string(kSupport) + "flash.ocx");
  EXPECT_EQ(s.movie_width, 550);
  EXPECT_EQ(s.movie_height, 400);
  EXPECT_EQ(s.movie_loads, 1u);
  EXPECT_TRUE(s.movie_playing);
  EXPECT_EQ(h.Caption("Movie1"), "designed");
  EXPECT_TRUE(h.Updated("Movie1")) << "the view is asked to follow";

  // Any other Tag learns where the player comes from, and nothing else.
  const forms::ControlState& other = h.State("Other1");
  EXPECT_EQ(other.player_source, std::string(kSupport) + "flash.ocx");
  EXPECT_EQ(other.movie, "");
  EXPECT_EQ(other.movie_loads, 0u);
  EXPECT_EQ(h.Caption("Other1"), "designed");
}

TEST(MovieContent, WithoutAMovieFileTheFrameNamesTheFileToAdd) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder of that name" : "no file");
    MovieHarness h;
    // An entry of the right name is not enough: a folder called movie.swf must lead to the same
    // hint as no file.
    if (folder) ASSERT_TRUE(h.files.CreateFolder(std::string(kSupport) + "movie.swf"));
    h.pool.PrepareDialog("0");
    EXPECT_EQ(h.Caption("Movie1"), "Add a movie.swf file to your project to display it here.");
    EXPECT_EQ(h.State("Movie1").movie, "");
    EXPECT_EQ(h.State("Movie1").movie_loads, 0u);
    EXPECT_EQ(h.Caption("Other1"), "designed");
  }
}

TEST(MovieContent, CompressedOrShortMovieStillPlaysWithoutASize) {
  // Two signatures other than FWS, and a header one byte short at 24. The size stays at -1 in
  // these cases, but the movie must be handed over and played all the same.
  for (const std::string& file : {Movie("CWS"), Movie("ZWS"), Movie().substr(0, 24)}) {
    MovieHarness h;
    h.files.MakeFile(std::string(kSupport) + "movie.swf", file);
    h.pool.PrepareDialog("0");
    const forms::ControlState& s = h.State("Movie1");
    EXPECT_EQ(s.movie, std::string(kSupport) + "movie.swf");
    EXPECT_TRUE(s.movie_playing);
    EXPECT_EQ(s.movie_width, -1);
    EXPECT_EQ(s.movie_height, -1);
  }
}

TEST(MovieContent, RestoreStopsAndReleasesAndTheNextPrepareLoadsAgain) {
  MovieHarness h;
  h.files.MakeFile(std::string(kSupport) + "movie.swf", Movie());
  h.pool.PrepareDialog("0");
  // Forgets the update from PrepareDialog, so that the check below can only be met by
  // RestoreDialog.
  h.view.updates.clear();
  h.pool.RestoreDialog("0");
  EXPECT_EQ(h.State("Movie1").movie, "");
  EXPECT_FALSE(h.State("Movie1").movie_playing);
  EXPECT_TRUE(h.Updated("Movie1"));

  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.State("Movie1").movie, std::string(kSupport) + "movie.swf");
  EXPECT_TRUE(h.State("Movie1").movie_playing);
  EXPECT_EQ(h.State("Movie1").movie_loads, 2u) << "a new player for every load";
}

TEST(MovieContent, FramePublishesItsSwitchesWithTheirDefaults) {
  MovieHarness h;
  const size_t frame = h.Index("Movie1");
  // None of these properties is in the frame's text, so the values read here are defaults.
  for (auto [property, value] : {std::pair{"AutoSize", "False"}, std::pair{"AutoRegisterFlash", "True"},
                                 std::pair{"AutoScale", "True"}, std::pair{"Loop", "False"}})
    EXPECT_EQ(h.Form().GetPropertyText(frame, property).text, value) << property;
  EXPECT_TRUE(h.Form().SetPropertyText(frame, "AutoRegisterFlash", "False").ok);
  EXPECT_EQ(h.Form().GetPropertyText(frame, "AutoRegisterFlash").text, "False");
}

}  // namespace
}  // namespace setup::testing
