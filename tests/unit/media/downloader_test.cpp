// The downloader's two transports over fake ones: the HTTP path's resume arithmetic against
// a server that honours or ignores ranges, and the URL moniker path's cache hand-over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "host_file_system.hpp"
#include "media/arrival_digest.hpp"
#include "media/downloader.hpp"
#include "media_fakes.hpp"
#include "wait_for.hpp"

namespace setup {
namespace {

using testing::FakeHttp;
using testing::HostFileSystem;

// Byte i is i * 7 plus i / 251, cut to eight bits. The second term keeps the data from repeating
// every 256 bytes: byte 0 is 0 while byte 256 is 1792 + 1, which is 1 after the mask. Data written
// at a wrong offset therefore fails the comparison, which a constant filler would hide.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct Reports {
  std::vector<int> percentages;
  std::vector<std::string> texts;
  // The callback holds a pointer to this object, so the Reports must outlive the download that
  // uses it. It returns true each time because a false return cancels the transfer.
  DownloadReport Sink() {
    return [this](int p, const std::string& t) {
      percentages.push_back(p);
      texts.push_back(t);
      return true;
    };
  }
};

const std::string kTarget = "C:\\Info\\WEB1.7zip";

TEST(DownloadTexts, CountsPercentagesAndStatusTexts) {
  EXPECT_EQ(GroupThousands(0), "0");
  EXPECT_EQ(GroupThousands(999), "999");
  EXPECT_EQ(GroupThousands(1000), "1,000");
  EXPECT_EQ(GroupThousands(1234567), "1,234,567");
  // This count does not fit in 32 bits, so it also checks that large sizes are not truncated on
  // the way.
  EXPECT_EQ(GroupThousands(200000000000), "200,000,000,000");
  // A total of 0 means the length is unknown and gives 1. Otherwise the results follow the whole
  // percentage plus one, held at 100: 50 of 200 is 25 + 1 = 26, and 100 of 100 stays at 100
  // instead of 101.
  EXPECT_EQ(TransferPercentage(5, 0), 1);
  EXPECT_EQ(TransferPercentage(0, 200), 1);
  EXPECT_EQ(TransferPercentage(99, 100), 100);
  EXPECT_EQ(TransferPercentage(100, 100), 100);
  EXPECT_EQ(TransferPercentage(50, 200), 26);
  EXPECT_EQ(ReceivedText(7952, 0), "7,952 bytes received");
  EXPECT_EQ(ReceivedText(5000, 10000), "5,000 bytes received, 51% complete");

  struct Case {
    uint32_t position, maximum, status;
    std::string extra, text;
  } cases[] = {
      {1234567, 0, 5, "", "1,234,567 bytes received"},
      {50, 100, 5, "http://host/a", "50 bytes received, 51% complete"},
      {0, 0, 99, "only the extra text", "only the extra text"},
      {0, 0, 0, "", ""},
      {0, 0, 2, "127.0.0.1", "Connecting to 127.0.0.1"},
      {0, 0, 10, "", "Resuming broken download"},
      {0, 0, 14, "C:\\cache\\a.7zip", "Saving download information C:\\cache\\a.7zip"},
  };
  // Status 5 builds its text from the counts and drops the extra text, as the row with the URL
  // shows. A status without wording of its own, such as 99, passes the extra text through alone.
  for (const Case& c : cases)
    EXPECT_EQ(MonikerStatusText(c.position, c.maximum, c.status, c.extra), c.text) << "status " << c.status;
}

TEST(HttpDownload, ResumesTenThousandBytesFrom7952AndEndsAtFullLength) {
  HostFileSystem files;
  FakeHttp http;
  http.content = Pattern(30000);
  // A partial file whose last 2,048 bytes are damaged: they are fetched again.
  std::string partial = http.content.substr(0, 10000);
  // The file is resumed 2,048 bytes before its end, at 10,000 - 2,048 = 7,952. With the tail
  // spoiled from exactly there, a downloader that appended at 10,000 would leave the 'x' bytes in
  // place and fail the comparison below.
  for (size_t i = 7952; i < 10000; ++i) partial[i] = 'x';
  files.MakeFile(kTarget, partial);
  Downloader downloader(files, nullptr, &http);
  Reports reports;
  ASSERT_TRUE(downloader.DownloadFile("http://h/WEB1.7zip", kTarget, {}, true, reports.Sink()));
  EXPECT_EQ(http.ranges, std::vector<int64_t>{7952});
  std::string got;
  ASSERT_TRUE(files.ReadFile(kTarget, got));
  EXPECT_TRUE(got == http.content);
  // Fatal on purpose: front() and back() on an empty vector are undefined.
  ASSERT_FALSE(reports.texts.empty());
  EXPECT_EQ(reports.texts.front(), "8,952 bytes received, 30% complete");  // 7,952 + one block
  EXPECT_EQ(reports.texts.back(), "30,000 bytes received, 100% complete");
  EXPECT_EQ(reports.percentages.back(), 100);
}

TEST(HttpDownload, StartsOverWithoutResumeOrUsefulPartial) {
  struct Case {
    // Sizes up to 2,048 leave nothing once the tail is given up, so 2,048 is the largest partial
    // that still starts over. The 10,000-byte case is longer than the 5,000-byte resource, so old
    // bytes would remain at the end if the file were not truncated.
    size_t partial;
    bool resume;
  } cases[] = {{2048, true}, {1000, true}, {0, true}, {10000, false}};
  for (const Case& c : cases) {
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(5000);
    // Size 0 stands for no file at all, not for an empty one.
    if (c.partial) files.MakeFile(kTarget, std::string(c.partial, 'x'));
    Downloader downloader(files, nullptr, &http);
    ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, c.resume, nullptr))
        << c.partial << " gets " << http.ranges.size() << " exists " << files.Exists(kTarget);
    // A range of -1 asks for the whole resource; the fake treats only values from 0 up as a range.
    EXPECT_EQ(http.ranges, std::vector<int64_t>{-1}) << c.partial;
    std::string got;
    files.ReadFile(kTarget, got);
    EXPECT_TRUE(got == http.content) << c.partial << " " << c.resume << " size " << got.size();
  }
}

TEST(HttpDownload, ServerIgnoringTheRangeGivesTheWholeFileNotAnAppendedOne) {
  HostFileSystem files;
  FakeHttp http;
  http.content = Pattern(20000);
  // The fake now answers 200 with all 20,000 bytes although 7,952 was asked for. The body learns
  // the status before the first data, which is the moment to drop the kept part; appending would
  // give 27,952 bytes.
  http.honour_range = false;
  files.MakeFile(kTarget, http.content.substr(0, 10000));
  Downloader downloader(files, nullptr, &http);
  Reports reports;
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, reports.Sink()));
  EXPECT_EQ(http.ranges, std::vector<int64_t>{7952});
  std::string got;
  files.ReadFile(kTarget, got);
  EXPECT_EQ(got.size(), http.content.size());
  EXPECT_TRUE(got == http.content);
  EXPECT_EQ(reports.texts.front(), "1,000 bytes received, 6% complete");  // counted from 0 again
}

TEST(HttpDownload, FailuresLeaveNoErrorPageAndKeepThePartialForTheNextRun) {
  {  // HEAD 404: no GET, no file
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(100);
    http.head_status = 404;
    Downloader downloader(files, nullptr, &http);
    EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
    EXPECT_TRUE(http.ranges.empty());
    EXPECT_FALSE(files.Exists(kTarget));
  }
  {  // GET 500: the error page is not written into the partial archive
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(20000);
    // With a status of 400 or more the fake still offers an error page as body data, so the
    // downloader has to refuse it by status.
    http.get_status = 500;
    files.MakeFile(kTarget, http.content.substr(0, 10000));
    Downloader downloader(files, nullptr, &http);
    EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
    std::string got;
    files.ReadFile(kTarget, got);
    // The file ends at 7,952 and not at 10,000: the tail is given up even though the request then
    // fails.
    EXPECT_TRUE(got == http.content.substr(0, 7952)) << got.size();
  }
  {  // a broken connection: failure, and the next attempt continues what arrived
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(50000);
    // The fake delivers 20,000 of the 50,000 bytes and then returns status 0, its sign for a
    // connection that broke midway.
    http.cut_after = 20000;
    Downloader downloader(files, nullptr, &http);
    EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
    std::string got;
    files.ReadFile(kTarget, got);
    EXPECT_TRUE(got == http.content.substr(0, 20000)) << got.size();
    http.cut_after = std::string::npos;
    EXPECT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
    // The second attempt again steps back 2,048 bytes, to 17,952, so the end of a broken transfer
    // is fetched twice.
    EXPECT_EQ(http.ranges.back(), 20000 - 2048);
    files.ReadFile(kTarget, got);
    EXPECT_TRUE(got == http.content) << got.size();
  }
  {  // a cancel stops the transfer and reports failure
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(50000);
    Downloader downloader(files, nullptr, &http);
    int calls = 0;
    EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, [&](int, const std::string&) {
      // The third report refuses to go on. With 1,000-byte blocks there are far more than three to
      // deliver, so a count of exactly 3 shows that no report follows the refusal.
      return ++calls < 3;
    }));
    EXPECT_EQ(calls, 3);
  }
}

// A cancel confirmed while the HEAD still waits for its answer ends the download there: no GET
// follows, and the partial file of an earlier run stays as it was.
TEST(HttpDownload, ACancelWhileTheHeadWaitsEndsTheDownload) {
  HostFileSystem files;
  FakeHttp http;
  http.content = Pattern(50000);
  files.MakeFile(kTarget, http.content.substr(0, 10000));
  bool cancelled = false;
  // The fake runs this hook just before it asks the cancel check, so the flag is still false when
  // the HEAD starts and turns true while it waits.
  http.on_wait = [&] { cancelled = true; };
  Downloader downloader(files, nullptr, &http);
  EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, [&] { return cancelled; }));
  EXPECT_EQ(http.heads, 1);
  EXPECT_EQ(http.gets, 0);
  std::string got;
  files.ReadFile(kTarget, got);
  // The full 10,000 bytes remain, unlike after the GET 500 above: the tail must not be cut before
  // the HEAD has been answered.
  EXPECT_EQ(got.size(), 10000u);
}

// The client's reason for a failed request is the download's.
TEST(HttpDownload, TheClientsReasonIsTheDownloadsFailure) {
  HostFileSystem files;
  FakeHttp http;
  http.content = Pattern(100);
  http.head_status = 407;
  http.failure = "the proxy asks for an authentication this setup cannot answer (it offers Passport)";
  Downloader downloader(files, nullptr, &http);
  EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
  EXPECT_EQ(downloader.LastFailure(), http.failure);
  // A refused request is not a missing transport: the client did load, so another attempt can
  // still succeed.
  EXPECT_FALSE(downloader.NoTransport());
  http.head_status = 200;
  http.failure.clear();
  EXPECT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
  // The same downloader is used again, so a success has to clear the reason left by the earlier
  // failure.
  EXPECT_EQ(downloader.LastFailure(), "");
}

TEST(HttpDownload, HandsTheProxySettingsToTheClient) {
  HostFileSystem files;
  FakeHttp http;
  http.content = Pattern(10);
  Downloader downloader(files, nullptr, &http);
  const ProxySettings proxy{"proxy.lan", "3128", "ann", "secret"};
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, proxy, true, nullptr));
  // Both HEAD and GET record the proxy, and the GET comes last, so these values are the ones the
  // GET received.
  EXPECT_EQ(http.last_proxy.server, "proxy.lan");
  EXPECT_EQ(http.last_proxy.port, "3128");
  EXPECT_EQ(http.last_proxy.user, "ann");
  EXPECT_EQ(http.last_proxy.password, "secret");
}

// The HTTP path takes the digest from the blocks it writes, after the part of a partial file
// that it keeps: the archive is never read once more, only that part is.
TEST(HttpDownload, TheDigestComesFromTheReceivedBlocks) {
  struct Case {
    const char* what;
    size_t partial;     // bytes of an earlier run's file (its last 2,048 damaged)
    bool honour_range;
    uint64_t read;      // bytes read from the file
  } cases[] = {
      {"fresh", 0, true, 0},
      {"resumed", 10000, true, 7952},
      {"range ignored", 10000, false, 7952},
      {"too short to resume", 2048, true, 0},
  };
  for (const Case& c : cases) {
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(30000);
    http.honour_range = c.honour_range;
    if (c.partial) {
      std::string partial = http.content.substr(0, c.partial);
      for (size_t i = c.partial - 2048; i < c.partial; ++i) partial[i] = 'x';
      files.MakeFile(kTarget, partial);
    }
    Downloader downloader(files, nullptr, &http);
    std::string digest = "stale";
    ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest)) << c.what;
    EXPECT_EQ(digest, Sha256Hex(http.content)) << c.what;
    EXPECT_EQ(files.bytes_read.load(), c.read) << c.what;
  }
  {  // a broken transfer gives no digest and keeps what arrived
    HostFileSystem files;
    FakeHttp http;
    http.content = Pattern(30000);
    http.cut_after = 20000;
    Downloader downloader(files, nullptr, &http);
    std::string digest = "stale";
    EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest));
    EXPECT_EQ(digest, "");
    std::string got;
    files.ReadFile(kTarget, got);
    EXPECT_EQ(got.size(), 20000u);
  }
}

// URL monikers that "download" into a cache file of the host file system.
class FakeMonikers : public UrlMonikers {
 public:
  explicit FakeMonikers(HostFileSystem& files) : files_(files) {}
  Result result = Result::kOk;
  std::string content = "archive bytes";
  std::vector<std::string> urls;
  // The three results differ in what they leave behind. Missing returns before any progress,
  // failed reports progress but creates no file, and only success creates the cache file and names
  // it in cache_file.
  Result DownloadToCache(const std::string& url, const Progress& progress, std::string& cache_file) override {
    urls.push_back(url);
    if (result == Result::kMissing) return result;
    // The name reported while the data arrives differs from the final cache file.
    progress(0, 0, 14, "C:\\Cache\\temp-name.tmp");
    progress(static_cast<uint32_t>(content.size()), static_cast<uint32_t>(content.size()), 5, "");
    progress(0, 0, 6, "");
    if (result != Result::kOk) return result;
    files_.MakeFile("C:\\Cache\\final[1].7zip", content);
    cache_file = "C:\\Cache\\final[1].7zip";
    return result;
  }

 private:
  HostFileSystem& files_;
};

TEST(MonikerDownload, CopiesTheFileTheCallReturnsAndFallsBackToHttpWhenMissing) {
  HostFileSystem files;
  FakeMonikers monikers(files);
  FakeHttp http;
  http.content = "over http";
  Downloader downloader(files, &monikers, &http);
  Reports reports;
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, reports.Sink()));
  std::string got;
  files.ReadFile(kTarget, got);
  EXPECT_EQ(got, "archive bytes");
  EXPECT_TRUE(http.ranges.empty());
  // Index 1, because the first report is the status text with the temporary name. 13 of 13 bytes
  // would be 101 and is held at 100.
  EXPECT_EQ(reports.texts[1], "13 bytes received, 100% complete");
  EXPECT_TRUE(downloader.UrlMonikersAvailable());

  // Without resume, the cache file of the earlier attempt is dropped first.
  monikers.result = UrlMonikers::Result::kFailed;
  // A failed moniker download does not fall back to HTTP, although the fake client would have
  // answered. Only the missing result switches transports. The fake creates no file on failure, so
  // the absence checked next can only come from the deletion.
  EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, false, nullptr));
  EXPECT_FALSE(files.Exists("C:\\Cache\\final[1].7zip"));
  EXPECT_TRUE(downloader.UrlMonikersAvailable());

  // Missing monikers: the HTTP path, now and for every later download.
  monikers.result = UrlMonikers::Result::kMissing;
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, false, nullptr));
  EXPECT_FALSE(downloader.UrlMonikersAvailable());
  files.ReadFile(kTarget, got);
  EXPECT_EQ(got, "over http");
  // Taken after the call that found the monikers missing. An unchanged count after one more
  // download shows that the finding is remembered and they are not asked again.
  const size_t asked = monikers.urls.size();
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, false, nullptr));
  EXPECT_EQ(monikers.urls.size(), asked);
}

// Neither URL monikers nor the HTTP client can be loaded: the download fails naming both, for
// good, without a request.
TEST(MonikerDownload, WithoutEitherTransportTheFailureNamesWhatIsMissing) {
  HostFileSystem files;
  FakeMonikers monikers(files);
  monikers.result = UrlMonikers::Result::kMissing;
  FakeHttp http;
  http.missing = "winhttp.dll";
  Downloader downloader(files, &monikers, &http);
  EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
  EXPECT_TRUE(downloader.NoTransport());
  EXPECT_EQ(downloader.LastFailure(), "URL monikers (urlmon.dll) and the HTTP client (winhttp.dll) cannot be loaded");
  EXPECT_EQ(http.heads + http.gets, 0);

  // A null client counts as a missing transport just like one that fails to load.
  Downloader without_client(files, &monikers, nullptr);
  EXPECT_FALSE(without_client.DownloadFile("http://h/a", kTarget, {}, true, nullptr));
  EXPECT_TRUE(without_client.NoTransport());
}

// The archive is the cache's file under a second name where the volume allows it, and a copy
// where it does not; either way it holds the cache file's bytes.
TEST(MonikerDownload, LinksTheCacheFileWhereItCanAndCopiesItWhereItCannot) {
  for (const bool can_link : {true, false}) {
    HostFileSystem files;
    files.can_link = can_link;
    FakeMonikers monikers(files);
    monikers.content = Pattern(100000);
    Downloader downloader(files, &monikers, nullptr);
    // An older archive already occupies the target name, so both the link and the copy have to
    // replace it.
    files.MakeFile(kTarget, "an older archive");
    ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr)) << can_link;
    std::string got;
    files.ReadFile(kTarget, got);
    EXPECT_EQ(got, monikers.content) << can_link;
    struct stat cache {}, target {};
    // Fatal on purpose: if both stat calls failed, the zeroed structures would have equal inode
    // numbers and look like a link.
    ASSERT_EQ(stat(files.HostPath("C:\\Cache\\final[1].7zip").c_str(), &cache), 0);
    ASSERT_EQ(stat(files.HostPath(kTarget).c_str(), &target), 0);
    // The bytes are equal in both cases, so only the inode tells them apart: two names of one file
    // share it, while a copy has its own.
    EXPECT_EQ(cache.st_ino == target.st_ino, can_link);
  }
}

// URL monikers that fill their cache file block by block, reporting its name and each block
// as it is written, as the system's do; or, as Wine's do, reporting nothing until all data are
// in, then copying the file to a final one and removing it.
class GrowingMonikers : public UrlMonikers {
 public:
  explicit GrowingMonikers(HostFileSystem& files) : files_(files) {}
  std::string content;
  std::string cache = "C:\\Cache\\WEB1[1].7zip";
  bool report_while_arriving = true;
  std::string final_copy;  // where the file is copied after the end of the data, when not ""
  size_t block = 1 << 20;
  size_t fail_after = std::string::npos;  // the transfer breaks off after this many bytes
  std::function<void(size_t written)> after_block;

  Result DownloadToCache(const std::string&, const Progress& progress, std::string& cache_file) override {
    // A file left by a broken transfer is continued; the position counts its bytes too.
    std::string held;
    files_.ReadFile(cache, held);
    if (held.size() > content.size() || content.compare(0, held.size(), held) != 0) held.clear();
    files_.MakeFile(cache, held);
    if (report_while_arriving) progress(0, 0, 14, cache);
    if (!held.empty()) progress(0, 0, 10, "");
    const uint32_t total = static_cast<uint32_t>(content.size());
    for (size_t at = held.size(); at < content.size(); at += block) {
      if (at >= fail_after) return Result::kFailed;
      const std::string piece = content.substr(at, block);
      std::ofstream(files_.HostPath(cache), std::ios::binary | std::ios::app) << piece;
      if (report_while_arriving && !progress(static_cast<uint32_t>(at + piece.size()), total, 5, "")) {
        return Result::kFailed;
      }
      if (after_block) after_block(at + piece.size());
    }
    if (!report_while_arriving) progress(8192, total, 14, cache);
    if (!progress(total, total, 6, "")) return Result::kFailed;
    cache_file = cache;
    if (!final_copy.empty()) {
      std::string reason;
      files_.CopyFileOver(cache, final_copy, reason);
      files_.RemoveFile(cache);
      cache_file = final_copy;
    }
    return Result::kOk;
  }

 private:
  HostFileSystem& files_;
};

// The moniker path reads the cache's file while it grows, so that the archive is read once
// in all, also for a transfer that continues a broken one, and for monikers that report the
// file only once all data are in and then copy it to another final file.
TEST(MonikerDownload, TheDigestIsTakenFromTheCacheFileWhileItGrows) {
  struct Case {
    const char* what;
    size_t held;                 // bytes a broken transfer left in the cache file
    bool report_while_arriving;
    bool final_copy;
  } cases[] = {
      {"fresh", 0, true, false},
      {"continued", 5 << 20, true, false},
      {"reported at the end, then copied", 0, false, true},
  };
  for (const Case& c : cases) {
    HostFileSystem files;
    GrowingMonikers monikers(files);
    monikers.content = Pattern(16 << 20);
    monikers.report_while_arriving = c.report_while_arriving;
    if (c.final_copy) monikers.final_copy = "C:\\Cache\\WEB1[2]..7zip";
    if (c.held) files.MakeFile(monikers.cache, monikers.content.substr(0, c.held));
    // Halfway through, the reading has caught up with all but the last step.
    uint64_t taken_halfway = 0;
    monikers.after_block = [&](size_t written) {
      if (written != monikers.content.size() / 2 || !c.report_while_arriving) return;
      testing::WaitFor([&] { return files.bytes_read.load() + FollowedFileDigest::kStep > written; });
      taken_halfway = files.bytes_read.load();
    };
    Downloader downloader(files, &monikers, nullptr);
    std::string digest;
    ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest)) << c.what;
    EXPECT_EQ(digest, Sha256Hex(monikers.content)) << c.what;
    std::string got;
    files.ReadFile(kTarget, got);
    EXPECT_TRUE(got == monikers.content) << c.what;
    EXPECT_EQ(files.bytes_read.load(), monikers.content.size()) << c.what;
    if (c.report_while_arriving) {
      EXPECT_GT(taken_halfway + FollowedFileDigest::kStep, monikers.content.size() / 2) << c.what;
    }
  }
}

// Where the reported file never holds the data, the file the call returns is read whole.
TEST(MonikerDownload, AReportedFileThatHoldsNothingLeavesTheReturnedFileToBeRead) {
  HostFileSystem files;
  FakeMonikers monikers(files);
  monikers.content = Pattern(100000);
  Downloader downloader(files, &monikers, nullptr);
  std::string digest;
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest));
  EXPECT_EQ(digest, Sha256Hex(monikers.content));
  EXPECT_EQ(files.bytes_read.load(), monikers.content.size());
}

// A transfer that breaks off leaves its partial data in the cache file for the next attempt,
// which continues it, and gives no digest.
TEST(MonikerDownload, ABrokenTransferGivesNoDigestAndTheNextContinuesIt) {
  HostFileSystem files;
  GrowingMonikers monikers(files);
  monikers.content = Pattern(12 << 20);
  monikers.fail_after = 7 << 20;
  Downloader downloader(files, &monikers, nullptr);
  std::string digest = "stale";
  EXPECT_FALSE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest));
  EXPECT_EQ(digest, "");
  std::string held;
  files.ReadFile(monikers.cache, held);
  EXPECT_EQ(held.size(), size_t{7 << 20});
  monikers.fail_after = std::string::npos;
  ASSERT_TRUE(downloader.DownloadFile("http://h/a", kTarget, {}, true, nullptr, {}, &digest));
  EXPECT_EQ(digest, Sha256Hex(monikers.content));
}

}  // namespace
}  // namespace setup
