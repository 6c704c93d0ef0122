// orv.dll's ExtractArchive under Wine, called by a small Windows program (orv_call.exe) in
// both of the stub's call patterns, on archives made by the real 7-Zip at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "wine_harness.hpp"

namespace fs = std::filesystem;

namespace setup::wine {
namespace {

// Builds the tree that all three tests pack: long repetitive text, a run of one byte, a non-ASCII
// path, an empty file, an empty folder and a real DLL.
fs::path MakeSource(const fs::path& src) {
  std::string text;
  for (int i = 0; i < 40000; i++) text += "line " + std::to_string(i) + " of the setup resource\n";
  WriteAll(src / "readme.txt", text);
  WriteAll(src / "dialogs" / "welcome.dfm", std::string(5000, 'w'));
  WriteAll(src / u8"données" / u8"Ελληνικά – 日本.txt", "wide names survive");
  WriteAll(src / "empty.txt", "");
  fs::create_directories(src / "empty folder");
  fs::create_directories(src / "bin");
  // Machine code gives the branch filters something to rewrite. copy_file throws when the target
  // exists, so src must be a fresh folder.
  fs::copy_file(WindowsBin() / "orv.dll", src / "bin" / "copy-of-orv.dll");
  return src;
}

// Packing "." from inside src keeps the stored names relative, so they line up with the tree below
// the output folder. A failed ASSERT leaves only this helper; the calling test runs on.
void Make7z(const fs::path& src, const fs::path& archive, const std::string& switches) {
  std::string cmd = "cd '" + src.string() + "' && 7zz a -bd -y " + switches + " '" + archive.string() + "' . >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Equal lists rule out missing and extra files before contents are compared. The empty folder is
// checked separately because no file in it would reveal its loss.
void ExpectSameTree(const fs::path& a, const fs::path& b) {
  auto files = FilesBelow(a);
  EXPECT_EQ(files, FilesBelow(b));
  for (auto& f : files) EXPECT_EQ(ReadAll(a / fs::u8path(f)), ReadAll(b / fs::u8path(f))) << f;
  EXPECT_TRUE(fs::is_directory(b / "empty folder"));
}

TEST(OrvExtractWine, NoCallbackExtractsEveryMode) {
  WorkFolder work("orv-modes");
  fs::path src = MakeSource(work / "src");
  // The empty entry takes 7-Zip's defaults. Pairing a filter with copy, as in "-mf=ARM -m0=copy",
  // leaves the filter as the only transformation, so a mismatch points to it.
  for (std::string sw : {"", "-mf=BCJ2", "-m0=lzma -ms=off", "-mhc=off -m0=copy", "-m0=lzma2:c=64k -mmt=2",
                         "-m0=PPMd", "-m0=BZip2 -mmt=2", "-m0=Deflate", "-m0=Deflate64", "-mf=ARM -m0=copy",
                         "-mf=ARMT -m0=copy", "-mf=PPC -m0=copy", "-mf=SPARC -m0=copy", "-mf=IA64 -m0=copy",
                         "-mf=RISCV -m0=copy"}) {
    fs::path archive = work / "setup.res";
    // "7zz a" updates an existing archive, which would mix two modes.
    fs::remove(archive);
    Make7z(src, archive, sw);
    fs::path out = work / "out";
    // Files left from the previous mode could hide a failed extraction.
    fs::remove_all(out);
    fs::create_directories(out);
    auto r = RunWindowsProgram(WindowsBin() / "orv_call.exe", {WindowsPath(archive), WindowsPath(out) + "\\"}, 120);
    EXPECT_EQ(r.exit_code, 0) << sw << ": " << r.output;
    ExpectSameTree(src, out);
  }
}

TEST(OrvExtractWine, CallbackThatCancelsFails) {
  WorkFolder work("orv-cancel");
  fs::path src = MakeSource(work / "src");
  fs::path archive = work / "media.7zip";
  Make7z(src, archive, "");
  auto r = RunWindowsProgram(WindowsBin() / "orv_call.exe", {WindowsPath(archive), WindowsPath(work / "out") + "\\", "cancel"}, 120);
  EXPECT_EQ(r.exit_code, 1) << r.output;
  // A progress line proves the callback ran before the cancellation.
  EXPECT_NE(r.output.find("progress "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("result 0 extraction cancelled"), std::string::npos) << r.output;
}

TEST(OrvExtractWine, DamagedArchiveFails) {
  WorkFolder work("orv-damaged");
  fs::path src = MakeSource(work / "src");
  fs::path archive = work / "bad.7z";
  Make7z(src, archive, "");
  std::string bytes = ReadAll(archive);
  // XOR with a nonzero value always changes the byte. The middle lies in packed data, away from
  // the headers at both ends.
  bytes[bytes.size() / 2] ^= 0x55;
  WriteAll(archive, bytes);
  auto r = RunWindowsProgram(WindowsBin() / "orv_call.exe", {WindowsPath(archive), WindowsPath(work / "out") + "\\"}, 120);
  EXPECT_EQ(r.exit_code, 1) << r.output;
}

}  // namespace
}  // namespace setup::wine
