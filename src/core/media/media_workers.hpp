// The work of the three media workers (download, extraction, copy), each run on a worker
// thread by the media layer while the main thread shows their progress and forwards a cancel.
// Each reports its percentage and status text into a WorkerProgress (position 0 to 100) and
// stops at its cancel request.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/progress_channel.hpp"
#include "media/downloader.hpp"
#include "platform/file_system.hpp"
#include "platform/setup_library.hpp"
#include "platform/ui.hpp"

namespace setup {

// "name, N% complete": the status text of copying and extraction.
std::string FileProgressText(const std::string& file_name, int percentage);
// done * 100 / total + 1, at most 100; 1 when the total is 0.
int ExtractionPercentage(uint64_t done, uint64_t total);

struct GrabJob {
  std::string url;
  std::string archive_path;
  ProxySettings proxy;
  bool resume = true;
  std::string sha256;  // expected digest, "" for none
};

// Downloads the archive (its folder created first). With an expected digest, a received
// archive whose digest (taken while it arrived) differs is deleted and counts as not
// downloaded. True when the
// archive is there and sound.
bool GrabMedia(Downloader& downloader, FileSystem& files, Ui& ui, const GrabJob& job, WorkerProgress& progress);

struct ExtractJob {
  std::string archive;
  bool local_archive = false;    // beside the setup: kept after the extraction
  std::string destination;       // the internal data folder
  std::string work_folder;       // a private folder to unpack into, emptied first and removed after
  std::vector<std::string> folder_mappings;  // the project's folder-mapping list
  std::string sha256;            // expected digest of the archive, "" for none
  bool digest_checked = false;   // the download has just checked it: not read again
};

enum class ExtractOutcome {
  kExtracted,
  kFailed,          // the archive could not be unpacked or arranged (or a cancel stopped it)
  kDigestMismatch,  // the archive is not the one the web media block names; nothing unpacked
};

// Unpacks the archive into the work folder, deletes a downloaded archive, and arranges the
// content below destination + base name (base name: the archive's name without extension):
// the files lying directly in the folder of mapping entry i go to folder i, every other file
// keeps its relative folder.
ExtractOutcome ExtractMedia(SetupLibrary& library, FileSystem& files, Ui& ui, const ExtractJob& job,
                            WorkerProgress& progress);

// Moves (or, with move false, copies over) every file below `source` to the same relative
// folder below `destination`; with move, the emptied source folder is removed. A moved folder
// whose counterpart below `destination` does not exist yet goes over whole, with one rename
// (empty folders in it included). False at the first file that cannot be moved or copied.
bool TransferFolderTree(FileSystem& files, const std::string& source, const std::string& destination, bool move);

// Copies offline media: the files below source + "offline\" to destination + "offline\",
// and those below source + "mergemod\" straight into the destination. When the source has no
// "offline" folder, its parent folder is taken instead. A file already at its target stays;
// the others are moved (a read-only medium: copied). True when every file arrived.
bool CopyMedia(FileSystem& files, Ui& ui, const std::string& source, const std::string& destination,
               WorkerProgress& progress);

}  // namespace setup
