// The Windows transports of web media downloads: URL monikers (urlmon.dll) with their
// download cache, and the HTTP client (winhttp.dll, in its asynchronous mode so that a cancel
// is acted on at once). Both libraries are loaded at run time by full path from the system
// folder.
#pragma once
#include "platform/web_transport.hpp"

namespace setup {

class Win32UrlMonikers : public UrlMonikers {
 public:
  Result DownloadToCache(const std::string& url, const Progress& progress, std::string& cache_file) override;
};

class Win32HttpClient : public HttpClient {
 public:
  bool Load(std::string& missing) override;
  Answer Head(const std::string& url, const ProxySettings& proxy, const CancelCheck& cancelled) override;
  Answer Get(const std::string& url, const ProxySettings& proxy, int64_t range_from, HttpBody& body,
             const CancelCheck& cancelled) override;
};

}  // namespace setup
