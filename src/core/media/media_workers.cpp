#include "media/media_workers.hpp"

#include <algorithm>

#include "base/path_text.hpp"
#include "media/arrival_digest.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

void EmptyAndRemove(FileSystem& files, const std::string& folder) {
  for (int pass = 0; pass < 3; ++pass) EmptyFolder(files, folder, true);
  files.RemoveFolder(ExcludeTrailingBackslash(folder));
}

}  // namespace

std::string FileProgressText(const std::string& file_name, int percentage) {
  return file_name + ", " + std::to_string(percentage) + Msg(msg::PercentComplete);
}

int ExtractionPercentage(uint64_t done, uint64_t total) {
  if (total == 0) return 1;
  // For a total of 200, done 0 gives 1, done 100 gives 51, and done 200 gives 101, which is capped
  // to 100.
  return static_cast<int>(std::min<uint64_t>(done * 100 / total + 1, 100));
}

bool GrabMedia(Downloader& downloader, FileSystem& files, Ui& ui, const GrabJob& job, WorkerProgress& progress) {
  ForceFolders(files, ExtractFilePath(job.archive_path));
  const DownloadReport report = [&](int percentage, const std::string& text) {
    progress.Set(text, percentage);
    if (progress.CancelRequested()) return false;
    ui.WakeWaitingLoop();
    return true;
  };
  const CancelCheck cancelled = [&progress] { return progress.CancelRequested(); };
  // The digest is taken while the archive arrives, not by reading it once more.
  std::string digest;
  if (!downloader.DownloadFile(job.url, job.archive_path, job.proxy, job.resume, report, cancelled,
                               job.sha256.empty() ? nullptr : &digest))
    return false;
  if (job.sha256.empty() || digest == job.sha256) return true;
  // Not the archive the setup was built with: it must never be extracted nor resumed.
  files.RemoveFile(job.archive_path);
  return false;
}

ExtractOutcome ExtractMedia(SetupLibrary& library, FileSystem& files, Ui& ui, const ExtractJob& job,
                            WorkerProgress& progress) {
  if (!job.sha256.empty() && !job.digest_checked && FileDigest(files, job.archive) != job.sha256)
    return ExtractOutcome::kDigestMismatch;
  ForceFolders(files, job.destination);
  const std::string work = IncludeTrailingBackslash(job.work_folder);
  EmptyAndRemove(files, work);
  ForceFolders(files, work);

  const SetupLibrary::ExtractProgress report = [&](const std::string& entry, uint64_t done, uint64_t total) {
    const int percentage = ExtractionPercentage(done, total);
    progress.Set(FileProgressText(ExtractFileName(entry), percentage), percentage);
    ui.WakeWaitingLoop();
    return !progress.CancelRequested();
  };
  std::string reason;
  if (!library.ExtractArchive(job.archive, work, reason, report)) return ExtractOutcome::kFailed;

  if (!job.local_archive) files.RemoveFile(job.archive);
  std::string base = ExtractFileName(job.archive);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  const std::string unpacked = work + base + "\\";
  const std::string target = IncludeTrailingBackslash(job.destination) + base + "\\";

  for (size_t i = 0; i < job.folder_mappings.size(); ++i) {
    const std::string mapped = unpacked + job.folder_mappings[i];
    for (const std::string& file : FindFiles(files, IncludeTrailingBackslash(mapped) + "*.*", false)) {
      const std::string folder = target + std::to_string(i) + "\\";
      ForceFolders(files, folder);
      if (!files.MoveFileTo(file, folder + ExtractFileName(file))) return ExtractOutcome::kFailed;
    }
  }
  if (!TransferFolderTree(files, unpacked, target, true)) return ExtractOutcome::kFailed;
  EmptyAndRemove(files, work);
  return ExtractOutcome::kExtracted;
}

namespace {

// Removes the folders below `folder` (with trailing backslash) that hold no file, however
// deep: a tree moved whole keeps only the folders that a move file by file would make.
void RemoveEmptySubfolders(FileSystem& files, const std::string& folder) {
  for (const DirEntry& entry : files.List(folder, "*.*")) {
    if (!entry.is_folder || entry.name == "." || entry.name == "..") continue;
    // Deepest folders go first, so a folder that held only empty folders is itself empty when its
    // turn comes.
    RemoveEmptySubfolders(files, folder + entry.name + "\\");
    files.RemoveFolder(folder + entry.name);  // refused while something is left in it
  }
}

// Moves the content of `from` into `to` (both with trailing backslash): an entry whose name
// is free in `to` with one rename, a folder that exists there by moving its content in turn.
// False at the first file that cannot be moved; what cannot be renamed whole goes file by file.
bool MoveContent(FileSystem& files, const std::string& from, const std::string& to) {
  for (const DirEntry& entry : files.List(from, "*.*")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string source = from + entry.name;
    const std::string target = to + entry.name;
    uint32_t attributes = 0;
    // The rename is tried only when the name is free. If it fails, the code below recreates the
    // folder and moves its content entry by entry.
    if (!files.Attributes(target, attributes) && files.MovePath(source, target)) {
      if (entry.is_folder) {
        RemoveEmptySubfolders(files, target + "\\");
        files.RemoveFolder(target);
      }
      continue;
    }
    if (entry.is_folder) {
      ForceFolders(files, target);
      if (!MoveContent(files, source + "\\", target + "\\")) return false;
    } else if (!files.MoveFileTo(source, target)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TransferFolderTree(FileSystem& files, const std::string& source, const std::string& destination, bool move) {
  const std::string from = IncludeTrailingBackslash(source);
  const std::string to = IncludeTrailingBackslash(destination);
  if (move) {
    ForceFolders(files, to);
    if (!MoveContent(files, from, to)) return false;
    // Only folders can be left in the source by now, since MoveContent returns false at the first
    // file it cannot move.
    EmptyAndRemove(files, from);
    return true;
  }
  for (const std::string& file : FindFiles(files, from + "*.*", true)) {
    const std::string relative = ExtractFilePath(file).substr(from.size());
    const std::string folder = to + relative;
    ForceFolders(files, folder);
    const std::string target = folder + ExtractFileName(file);
    std::string reason;
    if (!files.CopyFileOver(file, target, reason)) return false;
  }
  return true;
}

bool CopyMedia(FileSystem& files, Ui& ui, const std::string& source_folder, const std::string& destination,
               WorkerProgress& progress) {
  progress.Set("", 0);
  std::string source = IncludeTrailingBackslash(source_folder);
  if (!FolderExists(files, source + "offline")) source = ExtractFilePath(ExcludeTrailingBackslash(source));
  const std::string to = IncludeTrailingBackslash(destination);

  std::vector<std::string> list = FindFiles(files, source + "offline\\*.*", true);
  const size_t offline = list.size();
  for (const std::string& file : FindFiles(files, source + "mergemod\\*.*", true)) list.push_back(file);

  for (size_t j = 0; j < list.size(); ++j) {
    const bool merge = j >= offline;
    const std::string relative_base = source + (merge ? "mergemod\\" : "offline\\");
    const std::string target_base = merge ? to : to + "offline\\";
    const int percentage = static_cast<int>(j * 100 / list.size() + 1);
    if (progress.CancelRequested()) return false;
    const std::string& file = list[j];
    const std::string folder = target_base + ExtractFilePath(file).substr(relative_base.size());
    ForceFolders(files, folder);
    const std::string name = ExtractFileName(file);
    progress.Set(FileProgressText(name, percentage), percentage);
    const std::string target = folder + name;
    if (!FileExists(files, target) && !files.MoveFileTo(file, target)) {
      std::string reason;
      if (!FileExists(files, target)) files.CopyFileOver(file, target, reason);
    }
    if (!FileExists(files, target)) return false;
    ui.WakeWaitingLoop();
  }
  return true;
}

}  // namespace setup
