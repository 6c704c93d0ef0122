#include "project/pe_overlay.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/byte_source.hpp"
#include "pe_image.hpp"

namespace setup {
namespace {

namespace fs = std::filesystem;

using testing::MakePeImage;
using testing::Put16;
using testing::Put32;

OverlayRange Find(const std::string& bytes) { return FindOverlay(MemoryByteSource(bytes)); }

TEST(PeOverlay, ImageEndIsTheLargestSectionEnd) {
  // The sections end at 0x600, 0x1400 and 0x800. The largest end belongs to the middle entry, so
  // taking the last table entry would give the wrong start.
  const std::string image = MakePeImage(0x10b, 224, {{0x400, 0x200}, {0x1000, 0x400}, {0x600, 0x200}});
  EXPECT_EQ(image.size(), 0x1400u);
  EXPECT_TRUE(Find(image).Empty());
  const OverlayRange r = Find(image + "project");
  EXPECT_EQ(r.begin, 0x1400u);
  EXPECT_EQ(r.Size(), 7u);
}

TEST(PeOverlay, SectionTableFollowsTheOptionalHeaderSize) {
  // PE32+ has a 240-byte optional header; the table must be read after it.
  const std::string image = MakePeImage(0x20b, 240, {{0x400, 0x800}});
  EXPECT_EQ(Find(image + "tail").begin, 0xC00u);
  EXPECT_EQ(Find(image + "tail").Size(), 4u);
}

TEST(PeOverlay, CertificateTableEndsTheOverlay) {
  std::string image = MakePeImage(0x10b, 224, {{0x400, 0x200}});
  const std::string project = "Set Variable\r\n$\r\n";
  // The certificate offset depends on the image size, so the image is built once to measure it and
  // again with the offset filled in: 0x600 + 17 project bytes = 0x611. This holds only while both
  // builds have the same length.
  const uint32_t cert_at = static_cast<uint32_t>(image.size() + project.size());
  image = MakePeImage(0x10b, 224, {{0x400, 0x200}}, cert_at, 16) + project + std::string(16, 'S');
  const OverlayRange r = Find(image);
  EXPECT_EQ(r.begin, 0x600u);
  EXPECT_EQ(r.end, cert_at);
  // Signed with nothing appended: no overlay.
  std::string bare = MakePeImage(0x10b, 224, {{0x400, 0x200}}, 0x600, 8) + std::string(8, 'S');
  EXPECT_TRUE(Find(bare).Empty());
}

TEST(PeOverlay, NonsenseHeadersMeanNoOverlay) {
  std::string good = MakePeImage(0x10b, 224, {{0x400, 0x200}}) + "data";
  std::vector<std::string> bad;
  bad.push_back("");
  bad.push_back("MZ");
  bad.push_back(std::string(4096, 'x'));
  std::string no_pe = good; no_pe[0x80] = 'X'; bad.push_back(no_pe);
  // An offset this close to 4 GiB wraps if header sizes are added to it in 32 bits, and could then
  // seem to lie inside the file.
  std::string far_pe = good; Put32(far_pe, 0x3C, 0xFFFFFFF0u); bad.push_back(far_pe);
  std::string many = good; Put16(many, 0x80 + 6, 0xFFFF); bad.push_back(many);
  std::string none = good; Put16(none, 0x80 + 6, 0); bad.push_back(none);
  std::string past_end = MakePeImage(0x10b, 224, {{0x400, 0x200}}) + "data";
  // This overwrites the raw size of the first section. 0x400 + 0xFFFFFF00 is 0x300 in 32-bit
  // arithmetic, which would pass for a valid end, so the sum needs a wider type.
  Put32(past_end, 0x80 + 24 + 224 + 16, 0xFFFFFF00u); bad.push_back(past_end);
  std::string huge_optional = good; Put16(huge_optional, 0x80 + 20, 0xFFFF); bad.push_back(huge_optional);
  for (size_t i = 0; i < bad.size(); ++i) {
    const OverlayRange r = Find(bad[i]);
    EXPECT_TRUE(r.Empty()) << i;
    // Having no overlay is reported as an empty range at the end of the input, not at offset zero.
    EXPECT_EQ(r.begin, bad[i].size()) << i;
  }
  EXPECT_EQ(Find(good).Size(), 4u);
}

class OverlayFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("overlay-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(OverlayFiles, TheStubsBuiltHereWithAndWithoutAppendedData) {
  // Both builds: the x86 stub is PE32, the x64 stub PE32+ (a longer optional header).
  for (const std::string build : {WIN32_BUILD_DIR, WIN64_BUILD_DIR}) {
    SCOPED_TRACE(build);
    const std::string stub_path = build + "/bin/setup.exe";
    std::string stub;
    ASSERT_TRUE(ReadWholeFile(stub_path, stub)) << "build the win32 and win64 presets first: " << stub_path;
    const std::string project = "End\r\n$\r\n{1}\r\n$\r\n";
    // Bigger than one copy chunk, so the chunked copy is exercised.
    const std::string big = project + std::string(200000, 'p');
    ASSERT_TRUE(WriteWholeFile(Path("bare.exe"), stub));
    ASSERT_TRUE(WriteWholeFile(Path("full.exe"), stub + big));

    // Both builds use the same file names, so an output left by an earlier pass would spoil the
    // check that nothing is created when there is no overlay.
    fs::remove(Path("bare.out"));
    EXPECT_FALSE(CopyFileOverlay(Path("bare.exe"), Path("bare.out")));
    EXPECT_FALSE(fs::exists(Path("bare.out")));
    EXPECT_TRUE(CopyFileOverlay(Path("full.exe"), Path("full.out")));
    std::string copied;
    ASSERT_TRUE(ReadWholeFile(Path("full.out"), copied));
    EXPECT_EQ(copied, big);
  }
}

TEST_F(OverlayFiles, UnreadableSourceOrDestinationIsAnError) {
  EXPECT_THROW(CopyFileOverlay(Path("missing.exe"), Path("x.out")), Error);
  ASSERT_TRUE(WriteWholeFile(Path("img.exe"), MakePeImage(0x10b, 224, {{0x400, 0x200}}) + "data"));
  EXPECT_THROW(CopyFileOverlay(Path("img.exe"), Path("no-such-folder/x.out")), Error);
}

}  // namespace
}  // namespace setup
