// The media layer of the Windows stub: downloads through urlmon or WinHTTP, the retry
// windows and the companion library's extractor, put together once for the process.
#pragma once
#include "media/downloader.hpp"
#include "media/media_layer.hpp"
#include "media_retry_ui_win.hpp"
#include "web_transport_win.hpp"

namespace setup {

class Win32Media {
 public:
  explicit Win32Media(SetupLibrary& library);
  MediaAvailability& Layer() { return layer_; }

 private:
  Win32UrlMonikers monikers_;
  Win32HttpClient http_;
  Downloader downloader_;
  Win32MediaRetryUi retry_;
  MediaLayer layer_;
};

}  // namespace setup
