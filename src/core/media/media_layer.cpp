#include "media/media_layer.hpp"

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "media/media_workers.hpp"
#include "script/worker.hpp"
#include "support/file_utils.hpp"
#include "support/install_info.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

void EmptyAndRemove(FileSystem& files, const std::string& folder) {
  for (int pass = 0; pass < 3; ++pass) EmptyFolder(files, folder, true);
  files.RemoveFolder(ExcludeTrailingBackslash(folder));
}

std::string WithoutBackslash(const std::string& folder) { return ExcludeTrailingBackslash(folder); }

}  // namespace

bool MediaLayer::EnsureMediaAvailable(const std::string& media_folder, std::string& error) {
  if (!run_) {
    error = Msg(msg::GeneralSetupFailure);
    return false;
  }
  try {
    // Declared inside the try block, so the busy flag is cleared before the handler below runs.
    BusyScope busy(run_->options.dialogs);
    return Ensure(*run_, media_folder);
  } catch (const MediaFailure& failure) {
    error = failure.text;
    return false;
  }
}

bool MediaLayer::Ensure(ScriptRun& run, const std::string& media_folder) {
  ScriptPlatform& platform = run.Platform();
  FileSystem& files = *platform.files;
  if (run.project.DataInInstallInfoFolder()) {
    const bool all_users = IsTrueText(run.variables.Get("ALLUSERS"));
    run.internal_data_folder = run.media_base_folder = InstallInfoFolder(*platform.system, all_users, run.project);
  }
  if (IsTrueText(run.variables.Get("REMOVE"))) return true;

  const std::string on_disk = run.internal_data_folder + media_folder;
  const std::string marker = on_disk + run.variables.Get("REVISIONCODE");
  if (FolderExists(files, on_disk)) {
    if (FileExists(files, marker)) return true;
    for (int pass = 0; pass < 3; ++pass) EmptyFolder(files, on_disk, true);
  }

  if (media_folder == kOfflineMediaFolder) {
    if (!CopyOffline(run, media_folder)) throw MediaFailure{Msg(msg::CopyFailed)};
    ForceFolders(files, on_disk);
    files.WriteFile(marker, "");
    return true;
  }

  // A local archive beside the setup (or beside the outer package) unless the user asked
  // for a fresh copy of it.
  const std::string sfx = run.variables.Get("SFXPATH");
  const std::string local_folder = sfx.empty() ? run.variables.Get("EXEDIR") : sfx;
  const std::string local = IncludeTrailingBackslash(local_folder) + ExtractFileName(run.web_media.archive_path);
  if (FileExists(files, local) && !redownload_.count(UpperAscii(local))) return Extract(run, media_folder, local, true, false);

  Download(run, media_folder);
  return Extract(run, media_folder, run.web_media.archive_path, false, true);
}

bool MediaLayer::CopyOffline(ScriptRun& run, const std::string& media_folder) {
  FileSystem& files = *run.Platform().files;
  Ui& ui = *run.Platform().ui;
  WorkerProgress progress;
  bool copied = false;
  const std::string source = ExtractFilePath(run.options.startup.exe_file) + "data\\";
  const std::string destination = run.internal_data_folder;
  const bool cancelled = RunWithProgress(
      run, progress, [&] { copied = CopyMedia(files, ui, source, destination, progress); }, Msg(msg::Copying));
  if (cancelled) return false;
  if (!copied) EmptyAndRemove(files, run.internal_data_folder + media_folder);
  return copied;
}

void MediaLayer::Download(ScriptRun& run, const std::string& media_folder) {
  FileSystem& files = *run.Platform().files;
  Ui& ui = *run.Platform().ui;
  Downloader& downloader = *services_.downloader;
  WebMediaSettings& settings = run.web_media;
  const std::string title = Msg(msg::DownloadingWebMedia) + WithoutBackslash(media_folder) + "\r";
  for (;;) {
    WorkerProgress progress;
    bool downloaded = false;
    const GrabJob job{settings.url, settings.archive_path, settings.proxy, settings.resume, settings.sha256};
    const bool cancelled = RunWithProgress(
        run, progress, [&] { downloaded = GrabMedia(downloader, files, ui, job, progress); }, title);
    if (cancelled) throw MediaFailure{Msg(msg::DownloadFailed)};
    if (downloaded) return;
    // Giving up says why, where the transport knows more than that the transfer failed.
    const std::string why = downloader.LastFailure();
    const MediaFailure failure{Msg(msg::DownloadFailed) + (why.empty() ? "" : ": " + why)};
    if (downloader.NoTransport() || run.Silent() || !services_.retry) throw failure;
    if (downloader.UrlMonikersAvailable()) {
      bool resume = true;
      if (!services_.retry->AskRetryDownload(run.OwnerWindow(), resume)) throw failure;
      settings.resume = resume;
    } else if (!services_.retry->AskRetryWithProxy(run.OwnerWindow(), settings.proxy)) {
      throw failure;
    }
  }
}

bool MediaLayer::Extract(ScriptRun& run, const std::string& media_folder, const std::string& archive, bool local,
                         bool checked) {
  FileSystem& files = *run.Platform().files;
  Ui& ui = *run.Platform().ui;
  const std::string title = Msg(msg::ExtractingWebMedia) + WithoutBackslash(media_folder) + "\r";
  const std::string on_disk = run.internal_data_folder + media_folder;
  for (;;) {
    WorkerProgress progress;
    ExtractJob job;
    job.archive = archive;
    job.local_archive = local;
    job.destination = run.internal_data_folder;
    job.work_folder = run.options.startup.support_dir + "webmedia\\";
    job.folder_mappings = run.project.FolderMappings;
    job.sha256 = run.web_media.sha256;
    job.digest_checked = checked;
    checked = false;
    ExtractOutcome outcome = ExtractOutcome::kFailed;
    const bool cancelled = RunWithProgress(
        run, progress, [&] { outcome = ExtractMedia(*services_.library, files, ui, job, progress); }, title);
    if (outcome == ExtractOutcome::kExtracted && !cancelled) {
      files.WriteFile(on_disk + run.variables.Get("REVISIONCODE"), "");
      return true;
    }
    EmptyAndRemove(files, on_disk);
    if (outcome == ExtractOutcome::kDigestMismatch && !cancelled) {
      // A local archive that is not the block's archive is passed over for a download; a
      // downloaded one was checked when it arrived, so this one changed since: fetch it anew.
      if (local) {
        redownload_.insert(UpperAscii(archive));
      } else {
        files.RemoveFile(archive);
      }
      return Ensure(run, media_folder);
    }
    bool fresh = true;
    if (run.Silent() || !services_.retry || !services_.retry->AskRetryExtraction(run.OwnerWindow(), fresh))
      throw MediaFailure{Msg(msg::ExtractFailed)};
    if (fresh) {
      if (local) {
        redownload_.insert(UpperAscii(archive));
      } else {
        files.RemoveFile(archive);
      }
      return Ensure(run, media_folder);
    }
  }
}

}  // namespace setup
