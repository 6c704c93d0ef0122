// Movie frames in real setups under Wine: the stub hosts the player control (test_player.dll,
// which records what is done with it) in a Tag 1 TFlashFrame, sizes the frame and the player
// from the support folder's movie.swf, registers the player from the package's flash.ocx when
// it is missing, and stops and releases it when the dialog is restored. Each test starts and
// ends with the player unregistered and no flash.ocx in the prefix's system folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr char kMoviePage[] = "Movie Test - Movie";
constexpr char kOtherPage[] = "Movie Test - Other";
constexpr char kClassKey[] = "HKLM\\Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr char kNoPlayer[] = "Unable to play Flash movie";
constexpr char kHint[] = "Add a movie.swf file to your project to display it here.";

// An uncompressed movie header of 550 × 400 pixels: Nbits 15, then 0, 11000, 0, 8000 twips.
std::string MovieHeader() {
  std::string movie = std::string("FWS\x06", 4) + std::string("\x19\x00\x00\x00", 4) +
                      std::string("\x78\x00\x05\x5F\x00\x00\x0F\xA0\x00", 9);
  movie.resize(25, '\0');
  return movie;
}

// The movie page, then another page, then the movie page again, each shown modally outside a
// wizard loop: showing the second page restores the first, which stops its movie.
std::string Script() {
  auto statement = [](const std::string& command, std::initializer_list<std::string> params) {
    std::string s = "statement: " + command + "\n";
    for (const std::string& p : params) s += "  | " + p + "\n";
    return s;
  };
  std::string s =
      "product-code: {3C9A1F52-8D47-4E0B-9A61-2B7C5D8E4F10}\nrevision-code: {4DAB2063-9E58-4F1C-AB72-3C8D6E9F5021}\n"
      "title: Movie Test\ncomponent: 100 QELN-PREDEF-COMPONENT\n";
  s += statement("Display Dialog", {"movie_page", "NAV1", "TRUE", "", "", ""});
  s += statement("Display Dialog", {"movie_other", "NAV2", "TRUE", "", "", ""});
  s += statement("Display Dialog", {"movie_page", "NAV3", "TRUE", "", "", ""});
  for (const char* name : {"NAV1", "NAV2", "NAV3"})
    s += statement("Write to Text File", {"$EXEDIR$values.txt", std::string(name) + "=$" + name + "$", "FALSE"});
  return s;
}

struct PageOptions {
  bool auto_size = false, auto_scale = true, auto_register = true, loop = false;
  bool movie = true;        // movie.swf in the support folder
  std::string player_copy;  // flash.ocx in the support folder: its bytes ("" = none)
};

class MovieFrames : public ::testing::Test {
 protected:
  MovieFrames() : work_("movie-frame") {}

  void SetUp() override {
    EnsureDisplay();
    Clean();
    setenv("ORV_TEST_PLAYER_LOG", WindowsPath(log_).c_str(), 1);
  }
  void TearDown() override {
    Clean();
    unsetenv("ORV_TEST_PLAYER_LOG");
  }

  // The player unregistered, the system folder's copy gone, the log empty.
  void Clean() {
    if (RegKeyExists(kClassKey)) {
      EXPECT_TRUE(Reg({"delete", kClassKey, "/f"}));
    }
    fs::remove(SystemCopy());
    fs::remove(log_);
  }

  static fs::path SystemCopy() { return PrefixFolder() / "drive_c/windows/system32/flash.ocx"; }
  static fs::path PlayerDll() { return WindowsBin() / "test_player.dll"; }

  fs::path Build(const std::string& name, const PageOptions& o) {
    const fs::path res = work_ / (name + "-res");
    fs::create_directories(res);
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    CompileForm(res, "movie_page",
                {{"AUTOSIZE", flag(o.auto_size)}, {"AUTOSCALE", flag(o.auto_scale)},
                 {"REGISTER", flag(o.auto_register)}, {"LOOP", flag(o.loop)}});
    CompileForm(res, "movie_other");
    for (const char* page : {"movie_page", "movie_other"}) {
      fs::remove(res / (std::string(page) + ".dfm.txt"));
      WriteAll(res / (std::string(page) + ".dfm.orvf"), "");
    }
    if (o.movie) WriteAll(res / "movie.swf", MovieHeader());
    if (!o.player_copy.empty()) WriteAll(res / "flash.ocx", o.player_copy);
    PackageSpec spec;
    spec.script = Script();
    spec.res_dir = res;
    spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";  // start-up wants a database
    return BuildPackage(work_ / name, spec);
  }

  std::vector<std::string> Log() const { return Lines(ReadAll(log_)); }

  // The player's window on a page, from the driver's list of every child window.
  static std::optional<ControlInfo> PlayerWindow(const char* title) {
    const RunResult r = Driver({"list", title});
    for (const std::string& line : Lines(r.output)) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() < 3 || f[1] != "OrvTestPlayer") continue;
      ControlInfo c;
      c.cls = f[1];
      std::istringstream(f[2]) >> c.left >> c.top >> c.width >> c.height;
      return c;
    }
    return std::nullopt;
  }

  static bool Wait(const char* title) { return Driver({"wait", title, "30"}).exit_code == 0; }
  static void Next(const char* title) {
    EXPECT_EQ(Driver({"click", title, "NextButton"}).exit_code, 0) << title;
    EXPECT_EQ(Driver({"gone", title, "30"}).exit_code, 0) << title << " stayed";
  }
  // Works the three pages and checks that the setup ended well.
  void Finish(RunningProgram& setup, const fs::path& package) {
    const RunResult result = setup.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output;
    const Values v = ReadValues(package / "values.txt");
    for (const char* name : {"NAV1", "NAV2", "NAV3"}) EXPECT_EQ(v.count(name) ? v.at(name) : "", "NEXT") << name;
  }

  // Where a window's client area starts in its screenshot (no window manager: Wine draws the
  // frame, the borders left, right and below are alike).
  static std::pair<int, int> ClientOrigin(const char* title) {
    int left = 0, top = 0, width = 0, height = 0, client_w = 0, client_h = 0;
    std::istringstream(Driver({"window", title}).output) >> left >> top >> width >> height >> client_w >> client_h;
    const int border = (width - client_w) / 2;
    return {border, height - client_h - border};
  }

  // Whether a path names the system folder's flash.ocx (letter case aside).
  static bool SameAsSystemCopy(std::string path) {
    for (char& ch : path) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return path == "c:\\windows\\system32\\flash.ocx";
  }

  // Where `line` first stands in the log, -1 when it does not.
  static int Find(const std::vector<std::string>& log, const std::string& line, int from = 0) {
    for (size_t k = static_cast<size_t>(std::max(0, from)); k < log.size(); ++k)
      if (log[k] == line) return static_cast<int>(k);
    return -1;
  }

  WorkFolder work_;
  fs::path log_ = work_ / "player.log";
};

TEST_F(MovieFrames, HostsThePlayerSizesFrameAndPlayerAndReleasesItOnRestore) {
  ASSERT_TRUE(fs::exists(PlayerDll())) << PlayerDll();
  const RunResult reg = RunWindowsProgram("regsvr32", {"/s", WindowsPath(PlayerDll())});
  ASSERT_EQ(reg.exit_code, 0) << reg.output;
  ASSERT_TRUE(RegKeyExists(kClassKey)) << "the control registers itself";

  PageOptions o;
  o.auto_size = true;
  o.auto_scale = false;
  o.loop = true;
  const fs::path exe = Build("hosted", o);
  RunningProgram setup(exe, {}, 120);
  ASSERT_TRUE(Wait(kMoviePage)) << kMoviePage << " did not appear";

  // AutoSize: the frame's client area is the movie's 550 × 400 (the frame has no border). With
  // AutoScale off the player stands at its top-left corner, 2 pixels smaller.
  auto controls = ListControls(kMoviePage);
  ASSERT_TRUE(controls.count("Movie1"));
  const ControlInfo frame = controls["Movie1"];
  EXPECT_EQ(frame.width, 550);
  EXPECT_EQ(frame.height, 400);
  EXPECT_EQ(frame.left, 16);
  EXPECT_EQ(frame.top, 16);
  EXPECT_EQ(frame.text, "") << "a player covers the frame; its caption stays as designed";
  const std::optional<ControlInfo> player = PlayerWindow(kMoviePage);
  ASSERT_TRUE(player) << "no player window in the frame";
  EXPECT_EQ(player->left, frame.left);
  EXPECT_EQ(player->top, frame.top);
  EXPECT_EQ(player->width, 548);
  EXPECT_EQ(player->height, 398);
  // On the screen: the player's dark blue fills the frame but its last two columns and rows.
  const fs::path shot = Screenshot(kMoviePage, work_.Path(), "movie-frame-hosted");
  const std::pair<int, int> client = ClientOrigin(kMoviePage);
  auto pixel = [&](int x, int y) { return PixelAt(shot, client.first + x, client.second + y); };
  EXPECT_EQ(pixel(16 + 2, 16 + 2), "srgb(0,0,128)");
  EXPECT_EQ(pixel(16 + 547, 16 + 397), "srgb(0,0,128)");
  EXPECT_NE(pixel(16 + 549, 16 + 100), "srgb(0,0,128)") << "the frame shows beside the player";
  EXPECT_NE(pixel(16 + 100, 16 + 399), "srgb(0,0,128)");

  // What the player was told, in this order: the movie, Loop, the activating click, Play.
  std::vector<std::string> log = Log();
  const int created = Find(log, "create");
  ASSERT_GE(created, 0) << ReadAll(log_);
  int at = -1;
  for (size_t k = 0; k < log.size(); ++k)
    if (log[k].rfind("Movie=", 0) == 0 && log[k].size() > 16 && log[k].substr(log[k].size() - 10) == "\\movie.swf")
      at = static_cast<int>(k);
  EXPECT_GT(at, created) << "Movie is the support folder's movie.swf\n" << ReadAll(log_);
  EXPECT_GT(Find(log, "rect 0 0 548 398", at), at) << ReadAll(log_);
  const int loop = Find(log, "Loop=true", at);
  const int click = Find(log, "lbuttondown 1 0", at);
  const int play = Find(log, "Play", at);
  EXPECT_GT(loop, at);
  EXPECT_GT(click, loop);
  EXPECT_GT(play, click);
  EXPECT_EQ(Find(log, "Stop"), -1) << "nothing stops it while its page shows";

  // The next page restores the movie page: the player stops, goes and takes its window along.
  Next(kMoviePage);
  ASSERT_TRUE(Wait(kOtherPage)) << kOtherPage << " did not appear";
  log = Log();
  const int stop = Find(log, "Stop", play);
  EXPECT_GT(stop, play) << ReadAll(log_);
  EXPECT_GT(Find(log, "window-destroyed", stop), stop);
  EXPECT_GT(Find(log, "released", stop), stop) << "the last reference is let go";
  EXPECT_EQ(Find(log, "create", created + 1), -1) << "no second player yet";

  // Back on the movie page a new player plays.
  Next(kOtherPage);
  ASSERT_TRUE(Wait(kMoviePage)) << kMoviePage << " did not appear";
  log = Log();
  const int again = Find(log, "create", stop);
  EXPECT_GT(again, stop) << ReadAll(log_);
  EXPECT_GT(Find(log, "Play", again), again);
  const std::optional<ControlInfo> second = PlayerWindow(kMoviePage);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width, 548);
  EXPECT_EQ(second->height, 398);
  Next(kMoviePage);
  Finish(setup, exe.parent_path());
}

TEST_F(MovieFrames, RegistersTheMissingPlayerFromThePackagesCopy) {
  ASSERT_FALSE(RegKeyExists(kClassKey));
  ASSERT_FALSE(fs::exists(SystemCopy()));
  PageOptions o;  // AutoRegisterFlash and AutoScale on, AutoSize off
  o.player_copy = ReadAll(PlayerDll());
  ASSERT_FALSE(o.player_copy.empty());
  const fs::path exe = Build("register", o);
  RunningProgram setup(exe, {}, 120);
  ASSERT_TRUE(Wait(kMoviePage)) << kMoviePage << " did not appear";

  // The copy went into the system folder under the player's name and registered itself there.
  EXPECT_EQ(ReadAll(SystemCopy()), o.player_copy);
  const std::optional<std::string> server = RegValue(std::string(kClassKey) + "\\InprocServer32", "");
  ASSERT_TRUE(server) << "the player is registered now";
  EXPECT_TRUE(SameAsSystemCopy(*server)) << *server;
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log[0].rfind("registered ", 0) == 0 && SameAsSystemCopy(log[0].substr(11))) << log[0];
  const int created = Find(log, "create");
  EXPECT_GT(created, 0);
  EXPECT_GT(Find(log, "Play", created), created) << ReadAll(log_);

  // AutoScale: the player fills the frame, which keeps its designed 320 × 200.
  const ControlInfo frame = ListControls(kMoviePage)["Movie1"];
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
  const std::optional<ControlInfo> player = PlayerWindow(kMoviePage);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->left, frame.left);
  EXPECT_EQ(player->top, frame.top);
  EXPECT_EQ(player->width, 320);
  EXPECT_EQ(player->height, 200);
  Screenshot(kMoviePage, work_.Path(), "movie-frame-registered");
  for (const char* page : {kMoviePage, kOtherPage, kMoviePage}) {
    ASSERT_TRUE(Wait(page)) << page;
    Next(page);
  }
  Finish(setup, exe.parent_path());
  EXPECT_EQ(Find(Log(), "registered " + Log()[0].substr(11), 1), -1) << "registered once: then it was there";
}

TEST_F(MovieFrames, FileAlreadyInTheSystemFolderIsRegisteredNotReplaced) {
  const std::string player = ReadAll(PlayerDll());
  WriteAll(SystemCopy(), player);
  PageOptions o;
  o.player_copy = "MZ this is no library";
  const fs::path exe = Build("existing", o);
  RunningProgram setup(exe, {}, 120);
  ASSERT_TRUE(Wait(kMoviePage)) << kMoviePage << " did not appear";
  EXPECT_EQ(ReadAll(SystemCopy()), player) << "the file there stays";
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log[0].rfind("registered ", 0) == 0 && SameAsSystemCopy(log[0].substr(11))) << log[0];
  EXPECT_GT(Find(log, "Play"), 0) << ReadAll(log_);
  EXPECT_TRUE(PlayerWindow(kMoviePage));
  for (const char* page : {kMoviePage, kOtherPage, kMoviePage}) {
    ASSERT_TRUE(Wait(page)) << page;
    Next(page);
  }
  Finish(setup, exe.parent_path());
}

TEST_F(MovieFrames, WithoutAPlayerOrAMovieTheFrameShowsWhy) {
  const std::string player = ReadAll(PlayerDll());
  struct Case {
    const char* what;
    bool auto_register;
    bool with_copy;
    bool movie;
    const char* caption;
  } cases[] = {
      {"registration off", false, true, true, kNoPlayer},
      {"nothing to register from", true, false, true, kNoPlayer},
      {"no movie", true, true, false, kHint},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clean();
    PageOptions o;
    o.auto_register = c.auto_register;
    o.player_copy = c.with_copy ? player : "";
    o.movie = c.movie;
    const fs::path exe = Build("none" + std::to_string(++n), o);
    RunningProgram setup(exe, {}, 120);
    // The page comes within the usual wait: nothing waits for a player.
    ASSERT_TRUE(Wait(kMoviePage)) << kMoviePage << " did not appear";
    EXPECT_EQ(ListControls(kMoviePage)["Movie1"].text, c.caption);
    EXPECT_FALSE(PlayerWindow(kMoviePage));
    // No message box or other window of the setup's beside the page.
    for (const std::string& line : Lines(Driver({"windows"}).output))
      EXPECT_EQ(line.find("\t#32770\t"), std::string::npos) << line;
    if (n == 1) Screenshot(kMoviePage, work_.Path(), "movie-frame-no-player");
    EXPECT_FALSE(RegKeyExists(kClassKey));
    EXPECT_FALSE(fs::exists(SystemCopy()));
    EXPECT_EQ(ReadAll(log_), "") << "the control was never loaded";
    for (const char* page : {kMoviePage, kOtherPage, kMoviePage}) {
      ASSERT_TRUE(Wait(page)) << page;
      Next(page);
    }
    Finish(setup, exe.parent_path());
  }
}

}  // namespace
}  // namespace setup::wine
