// The three small modal windows that ask the user how to go on when web media could not be
// downloaded or extracted. They are shown on the main thread, owned by `owner` (the non-modal
// dialog's window, 0 for none), and never in a silent run.
#pragma once
#include <cstdint>

#include "platform/web_transport.hpp"

namespace setup {

class MediaRetryUi {
 public:
  virtual ~MediaRetryUi() = default;
  // After a failed download through URL monikers ("Retry Download?" with the resume and
  // new-copy choices). False: Cancel or the window was closed. True: OK, with `resume` set
  // to whether "resume" was chosen (it starts selected every time).
  virtual bool AskRetryDownload(uintptr_t owner, bool& resume) = 0;
  // After a failed download through the HTTP client ("Retry Download?" with the proxy
  // fields, pre-filled from `proxy`). False: No. True: Yes or the window was closed, with
  // the four fields copied into `proxy`.
  virtual bool AskRetryWithProxy(uintptr_t owner, ProxySettings& proxy) = 0;
  // After a failed extraction ("Retry Extraction?"). False: Cancel or the window was closed.
  // True: OK, with `fresh_download` set to whether a fresh copy was chosen (it starts
  // selected every time) rather than extracting the existing data again.
  virtual bool AskRetryExtraction(uintptr_t owner, bool& fresh_download) = 0;
};

}  // namespace setup
