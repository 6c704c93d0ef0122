// The retry windows of web media as real modal windows: "Retry Download?" with the resume
// choice (after URL monikers failed), "Retry Download?" with the proxy fields (after the HTTP
// client failed) and "Retry Extraction?". Their texts come from the message table when they
// are shown, so a language file translates them.
#pragma once
#include "platform/media_ui.hpp"

namespace setup {

class Win32MediaRetryUi : public MediaRetryUi {
 public:
  bool AskRetryDownload(uintptr_t owner, bool& resume) override;
  bool AskRetryWithProxy(uintptr_t owner, ProxySettings& proxy) override;
  bool AskRetryExtraction(uintptr_t owner, bool& fresh_download) override;
};

}  // namespace setup
