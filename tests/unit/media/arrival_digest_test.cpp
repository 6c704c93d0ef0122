// The digest taken while a download's file arrives: a file that another writer fills is read
// as far as reported, while it grows, and the finished file's digest is that of its bytes
// however the writer went about it (ahead of the file, writing it again, another final file).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/sha256.hpp"
#include "host_file_system.hpp"
#include "media/arrival_digest.hpp"
#include "wait_for.hpp"

namespace setup {
namespace {

using testing::HostFileSystem;
using testing::WaitFor;

constexpr uint64_t kStep = FollowedFileDigest::kStep;
const std::string kCache = "C:\\Cache\\WEB1[1].7zip";

std::string Pattern(size_t size, unsigned seed = 0) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
  return s;
}

void Append(HostFileSystem& files, const std::string& path, const std::string& bytes) {
  std::ofstream(files.HostPath(path), std::ios::binary | std::ios::app) << bytes;
}

// The writer's steps: grow the file by `grow` bytes (starting it again first with `restart`),
// then report `reported` bytes arrived.
struct Step {
  size_t grow;
  uint64_t reported;
  bool restart = false;
};

TEST(FollowedFileDigest, ReadsTheFileAsFarAsReportedWhileItGrows) {
  HostFileSystem files;
  files.MakeFile(kCache, "");
  const std::string content = Pattern(3 * kStep + 1000);
  FollowedFileDigest digest(files);
  size_t written = 0;
  for (int step = 1; step <= 3; ++step) {
    Append(files, kCache, content.substr(written, kStep));
    written += kStep;
    digest.Arrived(kCache, written);
    // Each step is read while the next is still to come.
    ASSERT_TRUE(WaitFor([&] { return digest.Taken() == written; })) << step << ": " << digest.Taken();
  }
  Append(files, kCache, content.substr(written));
  EXPECT_EQ(digest.Finish(kCache), Sha256Hex(content));
  EXPECT_EQ(files.bytes_read.load(), content.size());  // every byte once
}

TEST(FollowedFileDigest, TheFinishedFilesDigestWhateverTheWriterDid) {
  const std::string first = Pattern(3 * kStep, 1);
  const std::string second = Pattern(2 * kStep + 77, 2);
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string content;  // the finished file
  } cases[] = {
      // Reports ahead of the file: only what the file holds is read, the rest later.
      {"ahead of the file", {{kStep / 2, 2 * kStep}, {kStep, 2 * kStep}, {3 * kStep / 2, 3 * kStep}}, first},
      // Reports lagging behind the file: never read past what was reported.
      {"behind the file", {{3 * kStep, kStep + 5}, {0, 2 * kStep + 9}}, first},
      // Started again from its first byte with other bytes (the report goes back), and longer
      // again than what was read of the first bytes by the time the transfer ends.
      {"written again", {{2 * kStep, 2 * kStep}, {kStep, kStep, true}, {second.size() - kStep, second.size()}}, second},
      // No report while the data arrived: the finished file is read at the end.
      {"no report at all", {{3 * kStep, 0}}, first},
  };
  for (const Case& c : cases) {
    HostFileSystem files;
    files.MakeFile(kCache, "");
    FollowedFileDigest digest(files);
    const std::string* source = &first;
    size_t written = 0;
    for (const Step& s : c.steps) {
      if (s.restart) {
        files.MakeFile(kCache, "");
        source = &second;
        written = 0;
      }
      Append(files, kCache, source->substr(written, s.grow));
      written += s.grow;
      if (s.reported) digest.Arrived(kCache, s.reported);
      const uint64_t readable = std::min<uint64_t>(written, s.reported);
      if (s.reported && !s.restart && readable >= kStep) {
        ASSERT_TRUE(WaitFor([&] { return digest.Taken() == readable; })) << c.what << ": " << digest.Taken();
      }
    }
    Append(files, kCache, source->substr(written));
    EXPECT_EQ(digest.Finish(kCache), Sha256Hex(c.content)) << c.what;
  }
}

TEST(FollowedFileDigest, AnotherFinalFileOrNoneAtAll) {
  HostFileSystem files;
  const std::string followed = Pattern(2 * kStep, 3);
  const std::string final_file = Pattern(kStep + 10, 4);
  files.MakeFile(kCache, followed);
  files.MakeFile("C:\\Cache\\final.7zip", final_file);
  {  // the call returned another file than the one that grew: that one is read whole
    FollowedFileDigest digest(files);
    digest.Arrived(kCache, followed.size());
    ASSERT_TRUE(WaitFor([&] { return digest.Taken() == followed.size(); }));
    EXPECT_EQ(digest.Finish("C:\\CACHE\\final.7zip"), Sha256Hex(final_file));
  }
  {  // the same file in other letter case is the same file
    FollowedFileDigest digest(files);
    digest.Arrived(kCache, kStep);
    ASSERT_TRUE(WaitFor([&] { return digest.Taken() == kStep; }));
    files.bytes_read = 0;
    EXPECT_EQ(digest.Finish("c:\\cache\\web1[1].7zip"), Sha256Hex(followed));
    EXPECT_EQ(files.bytes_read.load(), followed.size() - kStep);
  }
  {  // a file that cannot be read gives no digest
    FollowedFileDigest digest(files);
    digest.Arrived("C:\\Cache\\gone.7zip", 2 * kStep);
    EXPECT_EQ(digest.Finish("C:\\Cache\\gone.7zip"), "");
  }
  {  // given up without a finish (a failed transfer): the thread ends with the object
    FollowedFileDigest digest(files);
    digest.Arrived(kCache, 2 * kStep);
  }
}

}  // namespace
}  // namespace setup
