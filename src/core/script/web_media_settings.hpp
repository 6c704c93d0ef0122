// The web-media settings of one script run: where the current web media block's archive
// comes from and goes to, and what the retry dialogs changed. They last for the run.
#pragma once
#include <string>

#include "platform/web_transport.hpp"

namespace setup {

struct WebMediaSettings {
  std::string url;           // set by "Web Media Block"
  std::string archive_path;  // internal data folder + block name + ".7zip"
  bool resume = true;        // changed by the resume/new-copy retry dialog
  ProxySettings proxy;       // changed by the proxy retry dialog; never written anywhere
  // The archive's expected SHA-256 (64 lower-case hex digits) from the block's integrity
  // line "sha256:<digest>"; "" when the block carries none.
  std::string sha256;
};

}  // namespace setup
