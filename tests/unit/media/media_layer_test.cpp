// EnsureMediaAvailable through real script runs: "Web Media Block" and "Install Files"
// statements in data-location mode 2, against a fake HTTP resource, a fake extractor and
// scripted retry windows, on the host file system.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "fake_dialogs.hpp"
#include "media/media_layer.hpp"
#include "media/media_workers.hpp"
#include "media_fakes.hpp"
#include "script_fixture.hpp"
#include "wait_for.hpp"

namespace setup {
namespace {

using namespace testing;

const std::string kData =
    "C:\\Users\\Public\\Application Data\\Brenmoor\\Installation Information\\"
    "{12345678-AAAA-BBBB-CCCC-DDDDEEEEFFFF}\\{87654321-AAAA-BBBB-CCCC-DDDDEEEEFFFF}\\";
const std::string kRevision = "{87654321-AAAA-BBBB-CCCC-DDDDEEEEFFFF}";
const std::string kArchiveName = "WEB1.7zip";

// The archive of the examples: a top-level folder named like the block, three mapped folders
// (the second with a subfolder) and a loose file.
const std::string kArchive = FakeSetupLibrary::Archive({
    {"WEB1\\C_\\src\\main.c", "main"},
    {"WEB1\\C_\\lib\\core.dll", "core"},
    {"WEB1\\C_\\lib\\sub\\deep.txt", "deep"},
    {"WEB1\\readme.txt", "readme"},
});

struct MediaRun : Harness {
  FakeHttp http;
  FakeSetupLibrary library{files};
  FakeRetryUi retry;
  FakeDialogRuntime dialogs_runtime;
  std::unique_ptr<Downloader> downloader;
  std::unique_ptr<MediaLayer> layer;
  RunResult result;
  std::string integrity_line;  // the web media block's third line
  std::vector<Stmt> after;     // statements after the two that install from the media

  MediaRun() {
    http.content = kArchive;
    options.startup.data_dir = kData;
    options.startup.all_users = true;  // ALLUSERS names the folder the media go to
    options.dialogs = &dialogs_runtime;
    dialogs_runtime.window = 0x4242;
    downloader = std::make_unique<Downloader>(files, nullptr, &http);
    Use(*downloader);
  }
  void Use(Downloader& d) {
    layer = std::make_unique<MediaLayer>(MediaServices{&library, &d, &retry});
    options.media = layer.get();
  }
  // Two statements that install from WEB1, after the block; with `extra`, more statements.
  RunResult Go(const std::vector<Stmt>& before = {}, const std::string& media = "WEB1\\") {
    std::vector<Stmt> script = before;
    script.push_back({"Web Media Block", {"WEB1", "http://host/$EXTRA$WEB1.7zip", integrity_line}});
    script.push_back({"Install Files", {"", "", "C:\\A\\"}});
    script.push_back({"Install Files", {"", "", "C:\\B\\"}});
    const size_t installs = script.size();
    script.insert(script.end(), after.begin(), after.end());
    project = MakeProject(script);
    project.DataLocationMode = 2;
    project.FolderMappings = {"C_\\src\\", "C_\\lib\\", "C_\\doc\\"};
    project.StatementMedia.assign(script.size(), "");
    project.StatementMedia[installs - 2] = media;
    project.StatementMedia[installs - 1] = media;
    options.startup.overrides.push_back({"EXTRA", ""});
    result = RunScript(project, options);
    return result;
  }
  std::string Read(const std::string& path) {
    std::string text;
    return files.ReadFile(path, text) ? text : "<missing>";
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : ui.boxes) texts.push_back(b.text);
    return texts;
  }
  bool StateSeen(const std::string& prefix) const {
    for (const std::string& s : dialogs_runtime.states)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

void ExpectArranged(MediaRun& h) {
  // The folder-mapping example: the files of mapping entry i lie in folder i; a subfolder of
  // a mapped folder and loose files keep their path below the block's folder.
  EXPECT_EQ(h.Read(kData + "WEB1\\0\\main.c"), "main");
  EXPECT_EQ(h.Read(kData + "WEB1\\1\\core.dll"), "core");
  EXPECT_EQ(h.Read(kData + "WEB1\\C_\\lib\\sub\\deep.txt"), "deep");
  EXPECT_EQ(h.Read(kData + "WEB1\\readme.txt"), "readme");
  EXPECT_FALSE(h.files.Exists(kData + "WEB1\\C_\\lib\\core.dll"));
  EXPECT_FALSE(h.files.Exists(kData + "WEB1\\2"));
  EXPECT_TRUE(h.files.Exists(kData + "WEB1\\" + kRevision));  // the marker
}

// Waits (at most five seconds) until the main thread has published a new progress state.
void AwaitPublished(FakeDialogRuntime& dialogs, int before) {
  WaitFor([&] { return dialogs.published.load() > before; });
}

TEST(MediaLayer, DownloadsExtractsOnceAndMarksTheFolderComplete) {
  MediaRun h;
  // The workers wait for the main thread to show each report, so every state is seen.
  h.http.on_data = [&h] { AwaitPublished(h.dialogs_runtime, 0); };
  h.library.after_progress = [&h](int published_before) { AwaitPublished(h.dialogs_runtime, published_before); };
  h.library.published = &h.dialogs_runtime.published;
  ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
  EXPECT_EQ(h.http.gets, 1);  // the second statement finds the marker
  ExpectArranged(h);
  EXPECT_FALSE(h.files.Exists(kData + kArchiveName));  // a downloaded archive goes once unpacked
  EXPECT_FALSE(h.files.Exists("C:\\Temp\\orv1\\webmedia"));
  EXPECT_TRUE(h.StateSeen("Downloading Web Media: WEB1\r|0|100|0"));
  EXPECT_TRUE(h.StateSeen("Extracting Web Media: WEB1\rdeep.txt, 51% complete|51|100|0"));
  EXPECT_EQ(h.dialogs_runtime.busy, (std::vector<bool>{true, false, true, false}));
}

TEST(MediaLayer, MarkerRemoveAndStaleFolders) {
  {  // a folder with its marker is complete: nothing is fetched
    MediaRun h;
    h.files.MakeFile(kData + "WEB1\\" + kRevision);
    h.files.MakeFile(kData + "WEB1\\kept.txt", "kept");
    ASSERT_EQ(h.Go().end, RunEnd::Completed);
    EXPECT_EQ(h.http.gets + h.http.heads, 0);
    EXPECT_EQ(h.Read(kData + "WEB1\\kept.txt"), "kept");
  }
  {  // a removal needs no media and touches nothing
    MediaRun h;
    ASSERT_EQ(h.Go({SetVar("REMOVE", "TRUE")}).end, RunEnd::Completed);
    EXPECT_EQ(h.http.gets + h.http.heads, 0);
    EXPECT_FALSE(h.files.Exists(kData));
  }
  {  // a folder left without its marker is emptied before the media are fetched again
    MediaRun h;
    h.files.MakeFile(kData + "WEB1\\stale\\old.txt", "old");
    h.files.MakeFile(kData + "WEB1\\readme.txt", "old");
    ASSERT_EQ(h.Go().end, RunEnd::Completed);
    EXPECT_FALSE(h.files.Exists(kData + "WEB1\\stale"));
    ExpectArranged(h);
  }
  {  // the marker is the revision code, per revision
    MediaRun h;
    h.files.MakeFile(kData + "WEB1\\{OTHER-REVISION}");
    ASSERT_EQ(h.Go().end, RunEnd::Completed);
    EXPECT_EQ(h.http.gets, 1);
  }
}

TEST(MediaLayer, LocalArchiveBesideTheSetupIsExtractedAndKept) {
  for (const bool sfx : {false, true}) {
    MediaRun h;
    const std::string folder = sfx ? "D:\\Outer\\" : "C:\\Source\\";
    if (sfx) h.options.startup.sfx_package = "D:\\Outer\\bundle.exe";
    h.files.MakeFile(folder + kArchiveName, kArchive);
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.http.gets + h.http.heads, 0);
    EXPECT_EQ(h.library.extracted, std::vector<std::string>{folder + kArchiveName});
    EXPECT_TRUE(h.files.Exists(folder + kArchiveName));
    ExpectArranged(h);
  }
}

TEST(MediaLayer, ExtractionRetryChoices) {
  {  // a fresh copy instead of the local archive: it is passed over for the rest of the run
    MediaRun h;
    h.files.MakeFile("C:\\Source\\" + kArchiveName, kArchive);
    h.library.failures = 1;
    h.retry.answers = {{true, true, {}}};
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.retry.shown, std::vector<std::string>{"extract"});
    EXPECT_EQ(h.retry.owners, std::vector<uintptr_t>{0x4242});
    EXPECT_EQ(h.http.gets, 1);
    EXPECT_EQ(h.library.extracted,
              (std::vector<std::string>{"C:\\Source\\" + kArchiveName, kData + kArchiveName}));
    EXPECT_EQ(h.layer->RedownloadList().count(UpperAscii("C:\\Source\\" + kArchiveName)), 1u);
    ExpectArranged(h);
  }
  {  // extract the existing download again
    MediaRun h;
    h.library.failures = 1;
    h.retry.answers = {{true, false, {}}};
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.http.gets, 1);
    EXPECT_EQ(h.library.extracted.size(), 2u);
    ExpectArranged(h);
  }
  {  // a fresh download of a downloaded archive deletes it first
    MediaRun h;
    h.library.failures = 1;
    h.retry.answers = {{true, true, {}}};
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.http.ranges, (std::vector<int64_t>{-1, -1}));
  }
  {  // Cancel: the extraction failure, the media folder emptied and removed, the archive kept
    MediaRun h;
    h.library.failures = 1;
    h.files.MakeFile(kData + "WEB1\\partial.txt");
    ASSERT_EQ(h.Go().end, RunEnd::MediaUnavailable);
    EXPECT_EQ(h.BoxTexts(), std::vector<std::string>{"Unable to extract installation data downloaded from the web"});
    EXPECT_FALSE(h.files.Exists(kData + "WEB1"));
  }
  {  // silent: no window, the first failure is final
    MediaRun h;
    h.settings.silent = true;
    h.library.failures = 1;
    h.retry.answers = {{true, false, {}}};
    ASSERT_EQ(h.Go().end, RunEnd::MediaUnavailable);
    EXPECT_TRUE(h.retry.shown.empty());
    EXPECT_TRUE(h.ui.boxes.empty());
  }
}

TEST(MediaLayer, DownloadRetryDecisions) {
  struct Case {
    const char* name;
    bool silent;
    bool monikers;
    int failing_gets;
    std::deque<FakeRetryUi::Answer> answers;
    RunEnd end;
    std::vector<std::string> shown;
  } cases[] = {
      {"silent fails at once", true, false, 1, {{true, true, {}}}, RunEnd::MediaUnavailable, {}},
      {"proxy window, Yes retries", false, false, 1, {{true, true, {"proxy", "8080", "u", "p"}}},
       RunEnd::Completed, {"proxy"}},
      {"proxy window, No gives up", false, false, 1, {}, RunEnd::MediaUnavailable, {"proxy"}},
      {"resume window, OK retries", false, true, 1, {{true, true, {}}}, RunEnd::Completed, {"resume"}},
      {"resume window, Cancel gives up", false, true, 2, {{true, true, {}}}, RunEnd::MediaUnavailable,
       {"resume", "resume"}},
  };
  for (const Case& c : cases) {
    MediaRun h;
    h.settings.silent = c.silent;
    h.retry.answers = c.answers;
    h.http.fail_gets = c.failing_gets;
    // With URL monikers the same fake resource is reached through them.
    class Monikers : public UrlMonikers {
     public:
      explicit Monikers(MediaRun& h) : h_(h) {}
      Result DownloadToCache(const std::string&, const Progress&, std::string& cache) override {
        if (h_.http.fail_gets > 0) {
          --h_.http.fail_gets;
          return Result::kFailed;
        }
        h_.files.MakeFile("C:\\Cache\\a.7zip", h_.http.content);
        cache = "C:\\Cache\\a.7zip";
        return Result::kOk;
      }

     private:
      MediaRun& h_;
    } monikers(h);
    Downloader through_monikers(h.files, &monikers, nullptr);
    if (c.monikers) h.Use(through_monikers);
    EXPECT_EQ(h.Go().end, c.end) << c.name;
    EXPECT_EQ(h.retry.shown, c.shown) << c.name;
    if (c.end == RunEnd::Completed) {
      ExpectArranged(h);
    } else if (!c.silent) {
      EXPECT_EQ(h.BoxTexts(), std::vector<std::string>{"Unable to download installation data from the web"}) << c.name;
    }
    if (std::string(c.name) == "proxy window, Yes retries") {
      EXPECT_EQ(h.http.last_proxy.server, "proxy");
      EXPECT_EQ(h.http.last_proxy.password, "p");
    }
  }
}

// Without URL monikers and without the HTTP client no retry can help: one failure that names
// what is missing, and no proxy window.
TEST(MediaLayer, WithoutAnyTransportTheDownloadFailsOnceNamingIt) {
  MediaRun h;
  class Missing : public UrlMonikers {
   public:
    Result DownloadToCache(const std::string&, const Progress&, std::string&) override { return Result::kMissing; }
  } monikers;
  h.http.missing = "winhttp.dll";
  Downloader downloader(h.files, &monikers, &h.http);
  h.Use(downloader);
  h.retry.answers = {{true, true, {}}};
  EXPECT_EQ(h.Go().end, RunEnd::MediaUnavailable);
  EXPECT_TRUE(h.retry.shown.empty());
  EXPECT_EQ(h.BoxTexts(), std::vector<std::string>{"Unable to download installation data from the web: URL monikers "
                                                   "(urlmon.dll) and the HTTP client (winhttp.dll) cannot be loaded"});
}

// A reason the HTTP client gives (a proxy authentication it cannot answer) reaches the user
// with the failure when the user gives up.
TEST(MediaLayer, TheClientsReasonComesWithTheFailure) {
  MediaRun h;
  h.http.head_status = 407;
  h.http.failure = "the proxy asks for an authentication this setup cannot answer (it offers Passport)";
  EXPECT_EQ(h.Go().end, RunEnd::MediaUnavailable);
  EXPECT_EQ(h.retry.shown, std::vector<std::string>{"proxy"});
  EXPECT_EQ(h.BoxTexts(), std::vector<std::string>{"Unable to download installation data from the web: " +
                                                   h.http.failure});
}

TEST(MediaLayer, ProxyValuesLastForTheRunAndAPartialIsContinued) {
  MediaRun h;
  h.http.content = FakeSetupLibrary::Archive({{"WEB1\\big.bin", std::string(6000, 'b')}});
  h.files.MakeFile(kData + kArchiveName, h.http.content.substr(0, 5000));  // from an earlier run
  h.http.fail_gets = 2;
  h.retry.answers = {{true, true, {"proxy", "3128", "ann", "pw"}}, {true, true, {"proxy", "3128", "ann", "pw2"}}};
  ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
  ASSERT_EQ(h.retry.proxies_shown.size(), 2u);
  EXPECT_EQ(h.retry.proxies_shown[0].server, "");
  EXPECT_EQ(h.retry.proxies_shown[1].server, "proxy");
  EXPECT_EQ(h.retry.proxies_shown[1].password, "pw");
  EXPECT_EQ(h.http.last_proxy.password, "pw2");
  EXPECT_EQ(h.http.ranges.front(), 5000 - 2048);
  EXPECT_EQ(h.Read(kData + "WEB1\\big.bin"), std::string(6000, 'b'));
}

TEST(MediaLayer, IntegrityLineRejectsATamperedArchive) {
  const std::string good = "sha256:" + Sha256Hex(kArchive);
  {  // the right archive is extracted, its digest taken as it arrived: it is not read again
    MediaRun h;
    h.integrity_line = good;
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    ExpectArranged(h);
    EXPECT_EQ(h.files.bytes_read.load(), 0u);
  }
  {  // one changed byte: never extracted, deleted, the download failure in a silent run
    MediaRun h;
    h.settings.silent = true;
    h.integrity_line = good;
    h.http.content[10] ^= 1;
    ASSERT_EQ(h.Go().end, RunEnd::MediaUnavailable);
    EXPECT_TRUE(h.library.extracted.empty());
    EXPECT_FALSE(h.files.Exists(kData + kArchiveName));
    EXPECT_FALSE(h.files.Exists(kData + "WEB1"));
  }
  {  // interactive: the retry window, and the retry fetches the whole archive anew
    MediaRun h;
    h.integrity_line = good;
    h.http.content[10] ^= 1;
    h.retry.answers = {{true, true, {}}};
    EXPECT_EQ(h.Go().end, RunEnd::MediaUnavailable);
    EXPECT_EQ(h.retry.shown, (std::vector<std::string>{"proxy", "proxy"}));
    EXPECT_EQ(h.http.ranges, (std::vector<int64_t>{-1, -1}));
    EXPECT_TRUE(h.library.extracted.empty());
  }
  {  // a local archive that does not match is passed over for a download
    MediaRun h;
    h.integrity_line = good;
    std::string tampered = kArchive;
    tampered[5] ^= 1;
    h.files.MakeFile("C:\\Source\\" + kArchiveName, tampered);
    ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.http.gets, 1);
    EXPECT_EQ(h.library.extracted, std::vector<std::string>{kData + kArchiveName});
    EXPECT_TRUE(h.files.Exists("C:\\Source\\" + kArchiveName));
    ExpectArranged(h);
  }
  {  // a third line that is no integrity line changes nothing
    MediaRun h;
    h.integrity_line = "sha256:not-a-digest";
    h.http.content[10] ^= 1;
    EXPECT_EQ(h.Go().end, RunEnd::Completed);
  }
}

TEST(MediaLayer, CancelDuringDownloadFailsAndKeepsThePartial) {
  MediaRun h;
  h.http.content = kArchive + std::string(20000, 'z');
  h.http.block = 100;
  // The user confirms Cancel as the first data arrive. The transfer waits until the main
  // thread has asked twice more (the statement loop asks too, before the statement): the first
  // of these answers (the confirmed cancel) has then been handed to the worker, however fast
  // the transfer would have been.
  std::optional<size_t> asked_before;
  h.http.on_data = [&h, &asked_before] {
    if (!asked_before) {
      asked_before = h.dialogs_runtime.cancel_checks.load();
      h.dialogs_runtime.cancel = true;
    }
    WaitFor([&] { return h.dialogs_runtime.cancel_checks.load() >= *asked_before + 2; });
  };
  ASSERT_EQ(h.Go().end, RunEnd::MediaUnavailable);
  EXPECT_EQ(h.BoxTexts(), std::vector<std::string>{"Unable to download installation data from the web"});
  EXPECT_TRUE(h.retry.shown.empty());
  EXPECT_TRUE(h.files.Exists(kData + kArchiveName));
}

TEST(MediaLayer, OfflineMediaAreCopiedFromTheSetupFolder) {
  for (const bool in_data : {true, false}) {
    MediaRun h;
    const std::string source = in_data ? "C:\\Source\\data\\" : "C:\\Source\\";
    h.files.MakeFile(source + "offline\\disk1\\a.cab", "a");
    h.files.MakeFile(source + "offline\\b.txt", "b");
    h.files.MakeFile(source + "mergemod\\sub\\m.msm", "m");
    h.files.MakeFile(kData + "offline\\stale.txt", "left by a broken copy");
    // The copy waits at its first file until the main thread has shown a state, so a fast
    // copy cannot end before the loop looks at it.
    h.files.before_move = [&h](const std::string&) { AwaitPublished(h.dialogs_runtime, 0); };
    ASSERT_EQ(h.Go({}, "OFFLINE\\").end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.Read(kData + "offline\\disk1\\a.cab"), "a");
    EXPECT_EQ(h.Read(kData + "offline\\b.txt"), "b");
    EXPECT_FALSE(h.files.Exists(kData + "offline\\stale.txt"));
    EXPECT_EQ(h.Read(kData + "sub\\m.msm"), "m");
    EXPECT_TRUE(h.files.Exists(kData + "OFFLINE\\" + kRevision));
    EXPECT_TRUE(h.StateSeen("Copying: "));
    EXPECT_EQ(h.http.gets, 0);
  }
}

// Apply Changes makes the offline media available: a copy, never a download of the last
// web media block's archive.
TEST(MediaLayer, ApplyChangesCopiesOfflineMediaAfterWebMedia) {
  MediaRun h;
  h.files.MakeFile("C:\\Source\\data\\offline\\a.cab", "a");
  h.after = {{"Apply Changes", {"", "RESULT", "TRUE"}}};
  ASSERT_EQ(h.Go().end, RunEnd::Completed) << h.result.message;
  EXPECT_EQ(h.http.gets, 1);
  ExpectArranged(h);
  EXPECT_EQ(h.Read(kData + "offline\\a.cab"), "a");
  EXPECT_TRUE(h.files.Exists(kData + "OFFLINE\\" + kRevision));
}

TEST(MediaWorkers, CopyMediaEdgeCases) {
  HostFileSystem files;
  FakeUi ui;
  {  // nothing to copy is a success
    WorkerProgress progress;
    EXPECT_TRUE(CopyMedia(files, ui, "C:\\Empty\\data\\", "C:\\Dest\\", progress));
  }
  {  // a file already at its target stays as it is
    files.MakeFile("C:\\T\\offline\\x.txt", "new");
    files.MakeFile("C:\\Dest2\\offline\\x.txt", "old");
    WorkerProgress progress;
    EXPECT_TRUE(CopyMedia(files, ui, "C:\\T\\data\\", "C:\\Dest2\\", progress));
    std::string text;
    files.ReadFile("C:\\Dest2\\offline\\x.txt", text);
    EXPECT_EQ(text, "old");
  }
  {  // without "mergemod" only "offline" is copied; a cancel stops before the next file
    files.MakeFile("C:\\S\\data\\offline\\one.txt", "1");
    WorkerProgress progress;
    EXPECT_TRUE(CopyMedia(files, ui, "C:\\S\\data\\", "C:\\Dest\\", progress));
    EXPECT_TRUE(files.Exists("C:\\Dest\\offline\\one.txt"));
    files.MakeFile("C:\\S\\data\\offline\\two.txt", "2");
    WorkerProgress cancelled;
    cancelled.RequestCancel();
    EXPECT_FALSE(CopyMedia(files, ui, "C:\\S\\data\\", "C:\\Other\\", cancelled));
    EXPECT_FALSE(files.Exists("C:\\Other\\offline\\two.txt"));
  }
}

// Moving an unpacked tree: folders free at the destination go over whole, but no folder
// without a file arrives; a folder that exists there is merged into; a file already at its
// target fails the move and stays.
TEST(MediaWorkers, TransferFolderTreeMovesWholeFoldersAndMergesExistingOnes) {
  HostFileSystem files;
  files.MakeFile("C:\\W\\a\\b\\deep.txt", "deep");
  files.CreateFolder("C:\\W\\a\\empty");
  files.CreateFolder("C:\\W\\a\\b\\empty2");
  files.CreateFolder("C:\\W\\hollow");
  files.CreateFolder("C:\\W\\hollow\\inner");
  files.MakeFile("C:\\W\\m\\new.txt", "new");
  files.MakeFile("C:\\W\\top.txt", "top");
  files.MakeFile("C:\\D\\m\\old.txt", "old");
  ASSERT_TRUE(TransferFolderTree(files, "C:\\W", "C:\\D\\", true));
  std::string text;
  EXPECT_TRUE(files.ReadFile("C:\\D\\a\\b\\deep.txt", text) && text == "deep");
  EXPECT_TRUE(files.ReadFile("C:\\D\\m\\new.txt", text) && text == "new");
  EXPECT_TRUE(files.ReadFile("C:\\D\\m\\old.txt", text) && text == "old");
  EXPECT_TRUE(files.ReadFile("C:\\D\\top.txt", text) && text == "top");
  for (const char* gone : {"C:\\D\\a\\empty", "C:\\D\\a\\b\\empty2", "C:\\D\\hollow", "C:\\W"})
    EXPECT_FALSE(files.Exists(gone)) << gone;

  files.MakeFile("C:\\W2\\m\\old.txt", "clash");
  files.MakeFile("C:\\W2\\z.txt", "z");
  EXPECT_FALSE(TransferFolderTree(files, "C:\\W2\\", "C:\\D\\", true));
  EXPECT_TRUE(files.ReadFile("C:\\D\\m\\old.txt", text) && text == "old");
  EXPECT_TRUE(files.Exists("C:\\W2\\m\\old.txt"));
}

}  // namespace
}  // namespace setup
