// The package assembler and the dump command, run as the tools and tests run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <random>

#include "archive.hpp"
#include "base/byte_source.hpp"
#include "base/sha256.hpp"
#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"
#include "project/pe_overlay.hpp"
#include "parallel_lzma2.hpp"
#include "project/setup_project.hpp"

namespace setup {
namespace {

namespace fs = std::filesystem;

// A failed read is recorded with EXPECT, which does not end the test, so the caller goes on with
// whatever the string holds.
std::string Slurp(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(p.string(), s)) << p;
  return s;
}

// Runs a shell command line built from fixed test paths; returns its exit status and output.
int Shell(const std::string& command, std::string* output = nullptr) {
  // Standard error is merged into the captured output because the fault tests look for the tool's
  // messages there, whichever stream it writes them to.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // The loop above has read to the end of the output by now, so the child cannot be stuck on a
  // full pipe while pclose waits for it.
  int status = pclose(pipe);
  if (output) *output = out;
  return WEXITSTATUS(status);
}

// Gives each test a fresh folder with small inputs for every option of the tool. The process ID in
// its name keeps test processes that run at the same time apart, and SetUp first removes what an
// earlier run with the same ID may have left.
class Orvpack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvpack-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res/sub");
    fs::create_directories(dir_ / "data/deep");
    std::ofstream(dir_ / "res/a.dfm") << "dialog";
    std::ofstream(dir_ / "res/sub/plugin.dll") << "plugin";
    std::ofstream(dir_ / "data/deep/payload.bin") << "payload";
    // The CR LF line ends and the spaces around Two matter: the assembly test expects these exact
    // bytes back from the library's overlay.
    std::ofstream(dir_ / "lang.txt", std::ios::binary) << "Line one\r\n Two \r\n";
    // One space after the bar separates it from the parameter and the rest belongs to the value,
    // so the last line holds a y with a space on both sides. The tests check that neither space is
    // trimmed.
    std::ofstream(dir_ / "script.src", std::ios::binary)
        << "product-code: {P-1}\ntitle: Packaged\nstatement: Set Variable\n  id: {S1}\n  | X\n  |  y \n";
    // A file without executable headers. It serves as a plain stub in the web media test and as
    // unreadable input in the fault tests.
    std::ofstream(dir_ / "fake.exe", std::ios::binary) << "not an image";
    const fs::path wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
    fs::copy_file(wxs, dir_ / "product.wxs");
    fs::create_directories(dir_ / "resource");
    fs::copy_file(fs::path(SOURCE_DIR) / "samples/demo/resource/readme.txt", dir_ / "resource/readme.txt");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Orvpack, AssemblesAPackageAsShippedAndDumpsItsProject) {
  // This test needs the real Windows binaries, because CopyFileOverlay is later used on the
  // packaged copies to find where the image ends and the added data begins.
  const std::string stub = std::string(WIN32_BUILD_DIR) + "/bin/setup.exe";
  const std::string orv = std::string(WIN32_BUILD_DIR) + "/bin/orv.dll";
  ASSERT_TRUE(fs::exists(stub)) << "build the win32 preset first";
  std::string out;
  // The base name product decides the names of the program, resource and installer files checked
  // below. The language file doubles as the bitmap, since only the presence of setup.bmp is
  // checked.
  const std::string command = std::string(ORVPACK_PATH) + " assemble --stub " + stub + " --orv " + orv +
                              " --out " + (dir_ / "pkg").string() + " --base product --source " +
                              (dir_ / "script.src").string() + " --res-dir " + (dir_ / "res").string() +
                              " --wxs " + (dir_ / "product.wxs").string() + " --lang " +
                              (dir_ / "lang.txt").string() + " --data " + (dir_ / "data").string() +
                              " --bmp " + (dir_ / "lang.txt").string();
  // The tool runs inside the test folder, where product.wxs and resource/readme.txt lie in the
  // same relative places as in the sample.
  ASSERT_EQ(Shell("cd " + dir_.string() + " && " + command, &out), 0) << out;
  const fs::path pkg = dir_ / "pkg";
  for (const char* name : {"product.exe", "orv.dll", "product.res", "product.msi", "setup.bmp", "data/deep/payload.bin"})
    EXPECT_TRUE(fs::exists(pkg / name)) << name;
  // The source marker: an empty file named by the product code in the data folder.
  EXPECT_TRUE(fs::exists(pkg / "data/{P-1}"));
  EXPECT_EQ(fs::file_size(pkg / "data/{P-1}"), 0u);

  // The stub file is the stub followed by the project; the library carries the language file.
  const std::string exe = Slurp(pkg / "product.exe");
  const std::string bare = Slurp(stub);
  // This stops the test when nothing was appended; the next check then shows that the stub's own
  // bytes were left unchanged.
  ASSERT_GT(exe.size(), bare.size());
  EXPECT_EQ(exe.substr(0, bare.size()), bare);
  ASSERT_TRUE(CopyFileOverlay((pkg / "orv.dll").string(), (dir_ / "lang.loc").string()));
  EXPECT_EQ(Slurp(dir_ / "lang.loc"), "Line one\r\n Two \r\n");
  ASSERT_TRUE(CopyFileOverlay((pkg / "product.exe").string(), (dir_ / "orv.tmp").string()));
  SetupProject project;
  // The loader reads a bare project file, so the overlay is first lifted out of the program into
  // orv.tmp.
  LoadSetupProject((dir_ / "orv.tmp").string(), project);
  EXPECT_EQ(project.Title, "Packaged");
  // Parameters count from 1: number 1 is X and number 2 is the y with its two spaces.
  EXPECT_EQ(GetStatementParam(project, "{S1}", 2), " y ");

  // The resource is a real 7-Zip archive of the folder's contents.
  ASSERT_EQ(Shell("7zz l -slt " + (pkg / "product.res").string(), &out), 0) << out;
  // The paths start below the resource folder, without a leading res, so the archive holds the
  // folder's contents and not the folder itself.
  EXPECT_NE(out.find("Path = a.dfm"), std::string::npos) << out;
  EXPECT_NE(out.find("Path = sub/plugin.dll"), std::string::npos) << out;
  // The installer package is a real one.
  ASSERT_EQ(Shell("msiinfo tables " + (pkg / "product.msi").string(), &out), 0) << out;
  EXPECT_NE(out.find("File"), std::string::npos);

  // dump reads the project back through the overlay.
  ASSERT_EQ(Shell(std::string(ORVPACK_PATH) + " dump " + (pkg / "product.exe").string(), &out), 0) << out;
  EXPECT_NE(out.find("title: Packaged\n"), std::string::npos) << out;
  // The dump repeats the statement just as script.src spells it, spaces included, so a dumped
  // project can be compared with its source.
  EXPECT_NE(out.find("statement: Set Variable\n  id: {S1}\n  | X\n  |  y \n"), std::string::npos) << out;
}

TEST_F(Orvpack, BuildsAWebMediaArchiveAndWritesItsDigestIntoTheBlock) {
  // The first block's name is Web1 while the command line says WEB1, so the test also requires
  // that names match without regard to case.
  std::ofstream(dir_ / "web.src", std::ios::binary)
      << "title: Web\nstatement: Web Media Block\n  id: {W1}\n  | Web1\n  | http://host/web1.7zip\n"
         "statement: Web Media Block\n  id: {W2}\n  | other\n  | http://host/other.7zip\n";
  std::string out;
  // Without a base name the program is called setup.exe. The archive takes its name and inner top
  // folder from the command line's spelling, WEB1.
  const std::string command = std::string(ORVPACK_PATH) + " assemble --stub " + (dir_ / "fake.exe").string() +
                              " --orv " + (dir_ / "fake.exe").string() + " --out " + (dir_ / "pkg").string() +
                              " --no-msi --no-res --source " + (dir_ / "web.src").string() + " --web WEB1=" +
                              (dir_ / "data").string();
  ASSERT_EQ(Shell(command, &out), 0) << out;
  const fs::path archive = dir_ / "pkg/web/WEB1.7zip";
  ASSERT_TRUE(fs::exists(archive));
  ASSERT_EQ(Shell("7zz l -slt " + archive.string(), &out), 0) << out;
  EXPECT_NE(out.find("Path = WEB1/deep/payload.bin"), std::string::npos) << out;  // below the block's folder

  // The stub here is a stand-in without headers: the project is what follows its bytes.
  const std::string exe = Slurp(dir_ / "pkg/setup.exe");
  const std::string stub = Slurp(dir_ / "fake.exe");
  // With no headers to mark the end of the image, the project is cut out by length: everything
  // after the stub's own bytes.
  ASSERT_TRUE(WriteWholeFile((dir_ / "orv.tmp").string(), exe.substr(stub.size())));
  SetupProject project;
  LoadSetupProject((dir_ / "orv.tmp").string(), project);
  // The digest becomes the third parameter, after the name and the address, and covers the
  // finished archive file byte for byte. It therefore has to be computed after the archive is
  // written and before the project is stored.
  EXPECT_EQ(GetStatementParam(project, "{W1}", 3), "sha256:" + Sha256Hex(Slurp(archive)));
  // The other block, whose archive was not built, keeps its two lines.
  EXPECT_EQ(exe.find("sha256:"), exe.rfind("sha256:"));
}

// A web media archive is cut into blocks as the setup resource is, so that the stub unpacks
// either on several threads: a payload of two blocks' worth gives two blocks in both.
TEST_F(Orvpack, WebArchivesAreCutIntoBlocksLikeTheResource) {
  fs::create_directories(dir_ / "big");
  std::mt19937 rng(7);
  std::string bytes((17 << 20) + 1000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 3 ? rng() : 'a' + i % 23);
  ASSERT_TRUE(WriteWholeFile((dir_ / "big/payload.bin").string(), bytes));
  std::ofstream(dir_ / "web.src", std::ios::binary) << "title: Web\nstatement: Web Media Block\n  | WEB1\n  | http://h/a\n";
  std::string out;
  ASSERT_EQ(Shell(std::string(ORVPACK_PATH) + " assemble --stub " + (dir_ / "fake.exe").string() + " --orv " +
                      (dir_ / "fake.exe").string() + " --out " + (dir_ / "pkg").string() + " --no-msi --res-dir " +
                      (dir_ / "big").string() + " --source " + (dir_ / "web.src").string() + " --web WEB1=" +
                      (dir_ / "big").string(),
                  &out),
            0)
      << out;
  for (const fs::path& archive : {dir_ / "pkg/web/WEB1.7zip", dir_ / "pkg/setup.res"}) {
    orv::FileSource source(archive.string());
    orv::Archive parsed;
    parsed.Open(source);
    ASSERT_EQ(parsed.Streams().folders.size(), 1u) << archive;
    const auto blocks = orv::FindLzma2Blocks(source, parsed.Streams().pack_offsets[0],
                                             parsed.Streams().pack_sizes[0], parsed.Streams().folders[0].UnpackSize());
    EXPECT_EQ(blocks.size(), 2u) << archive;
  }
}

TEST_F(Orvpack, ReportsFaultsClearly) {
  std::string out;
  const std::string tool = ORVPACK_PATH;
  EXPECT_EQ(Shell(tool + " dump " + (dir_ / "fake.exe").string(), &out), 1);
  EXPECT_NE(out.find("carries no project"), std::string::npos) << out;
  std::ofstream(dir_ / "bad.src") << "statement: If\n  | ok\nbogus line\n";
  EXPECT_EQ(Shell(tool + " compile " + (dir_ / "bad.src").string() + " " + (dir_ / "x.prj").string(), &out), 1);
  EXPECT_NE(out.find("line 3"), std::string::npos) << out;
  // A failed compile must leave no output file that a later step could take for a good project.
  EXPECT_FALSE(fs::exists(dir_ / "x.prj"));
  EXPECT_EQ(Shell(tool + " frobnicate", &out), 1);
  EXPECT_NE(out.find("usage"), std::string::npos);
}

TEST_F(Orvpack, CompilesAndDumpsDialogForms) {
  const std::string tool = ORVPACK_PATH;
  const std::string text =
      "object Welcome: TPoolTemplate\n"
      "  Caption = 'Welcome'#13#10'to setup'\n"
      "  object CheckBox1: TRzCheckBox\n"
      "    Hint = 'DOCS'\n"
      "    Font.Style = [fsBold]\n"
      "  end\n"
      "end\n";
  std::ofstream(dir_ / "welcome.txt", std::ios::binary) << text;
  std::string out;
  ASSERT_EQ(Shell(tool + " form " + (dir_ / "welcome.txt").string() + " " + (dir_ / "welcome.dfm").string(), &out), 0) << out;
  const std::string dfm = Slurp(dir_ / "welcome.dfm");
  EXPECT_EQ(dfm.substr(0, 17), std::string("\xFF\x0A\x00TPOOLTEMPLATE\0", 17));
  const forms::FormModel model = forms::ReadFormFile(dfm);
  EXPECT_EQ(model, forms::ParseFormText(text));
  ASSERT_EQ(Shell(tool + " form-dump " + (dir_ / "welcome.dfm").string(), &out), 0) << out;
  EXPECT_EQ(out, text);

  // Faults name the file and the line or offset; nothing is written for a bad text.
  std::ofstream(dir_ / "bad.txt") << "object A: TPoolTemplate\n  Caption = 'open\nend\n";
  EXPECT_EQ(Shell(tool + " form " + (dir_ / "bad.txt").string() + " " + (dir_ / "bad.dfm").string(), &out), 1);
  EXPECT_NE(out.find("bad.txt: line 2: unterminated string"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir_ / "bad.dfm"));
  std::ofstream(dir_ / "odd.txt") << "object A: TPoolTemplate\n  object S: TStatusBar\n  end\nend\n";
  EXPECT_EQ(Shell(tool + " form " + (dir_ / "odd.txt").string() + " " + (dir_ / "odd.dfm").string(), &out), 1);
  EXPECT_NE(out.find("Class TStatusBar not found"), std::string::npos) << out;
  EXPECT_EQ(Shell(tool + " form " + (dir_ / "odd.txt").string() + " " + (dir_ / "odd.dfm").string() + " --any-class", &out), 0)
      << out;
  EXPECT_EQ(Shell(tool + " form-dump " + (dir_ / "fake.exe").string(), &out), 1);
  EXPECT_NE(out.find("fake.exe: Invalid stream format"), std::string::npos) << out;
}

}  // namespace
}  // namespace setup
