// The media layer of a setup: makes one statement's media folder complete before the
// statement queues its work (EnsureMediaAvailable). A complete folder (one holding its media
// marker file) is left alone; offline media are copied from the setup folder; web media are
// taken from a local archive beside the setup or downloaded (resuming, with proxy and retry
// dialogs), checked against the block's digest and extracted.
#pragma once
#include <set>
#include <string>

#include "media/downloader.hpp"
#include "platform/media_ui.hpp"
#include "platform/setup_library.hpp"
#include "script/script_run.hpp"

namespace setup {

struct MediaServices {
  SetupLibrary* library = nullptr;   // required: the archive extractor
  Downloader* downloader = nullptr;  // required
  MediaRetryUi* retry = nullptr;     // optional: without it a failure is final, as in a silent run
};

// The media folder name of offline media.
inline constexpr const char* kOfflineMediaFolder = "OFFLINE\\";

class MediaLayer : public MediaAvailability {
 public:
  explicit MediaLayer(MediaServices services) : services_(services) {}

  void BeginRun(ScriptRun& run) override { run_ = &run; }
  void EndRun() override { run_ = nullptr; }
  // False with one of the three failure texts (copy, download, extraction).
  bool EnsureMediaAvailable(const std::string& media_folder, std::string& error) override;

  // Local archives the user chose to replace by a fresh download (upper-cased full paths);
  // they are passed over for the rest of the program run.
  const std::set<std::string>& RedownloadList() const { return redownload_; }

 private:
  bool Ensure(ScriptRun& run, const std::string& media_folder);
  bool CopyOffline(ScriptRun& run, const std::string& media_folder);
  // Downloads the web media archive, asking the user how to go on after a failure; raises
  // MediaFailure when the user (or a silent run) gives up.
  void Download(ScriptRun& run, const std::string& media_folder);
  // Extracts `archive` until it succeeds or the user gives up; a fresh download starts the
  // whole operation again. `checked`: the download has just checked the archive's digest, so
  // the first attempt does not read it again (a repeated attempt does).
  bool Extract(ScriptRun& run, const std::string& media_folder, const std::string& archive, bool local,
               bool checked);

  MediaServices services_;
  ScriptRun* run_ = nullptr;
  std::set<std::string> redownload_;
};

// Raised inside the media layer with the text the user sees.
struct MediaFailure {
  std::string text;
};

}  // namespace setup
