// What the core asks of the machine to fetch web media: the system's URL monikers (with
// their download cache) and an HTTP client. The Windows build implements them with urlmon
// and WinHTTP, both loaded by full path from the system folder; native tests use fakes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace setup {

// Empty texts mean no proxy (server) or no credentials (user).
struct ProxySettings {
  std::string server;
  std::string port;
  std::string user;
  std::string password;
};

class UrlMonikers {
 public:
  virtual ~UrlMonikers() = default;
  // A bind-status report: progress, progress maximum, the status code and its extra text;
  // false cancels the transfer.
  using Progress = std::function<bool(uint32_t progress, uint32_t maximum, uint32_t status, const std::string& extra)>;
  enum class Result { kOk, kFailed, kMissing };
  // Downloads `url` into the system's download cache. kMissing: the library or one of its two
  // download functions is missing, nothing was attempted. kOk: `cache_file` names the file the
  // download call returned. Throws (with the system's text) when the call runs out of memory.
  virtual Result DownloadToCache(const std::string& url, const Progress& progress, std::string& cache_file) = 0;
};

// Receives the body of a GET.
class HttpBody {
 public:
  virtual ~HttpBody() = default;
  // The answer's status code, once its headers are in and before any body data; false
  // refuses the body (the transfer is aborted).
  virtual bool Begin(int status) = 0;
  // One block of body data; false aborts the transfer.
  virtual bool Data(const char* data, size_t size) = 0;
};

// Asked while a request waits, at least every 100 ms; true gives the request up at once.
using CancelCheck = std::function<bool()>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  struct Answer {
    int status = 0;                         // 0: no answer (no connection, a broken transfer, a cancel)
    std::vector<std::string> header_lines;  // "Name: value" (HEAD only)
    std::string failure;                    // why the request failed, where the client can say more than the status
  };
  // Makes the client ready on this machine (loads its library). False, with the missing
  // component named in `missing`, when it cannot work here.
  virtual bool Load(std::string& missing) = 0;
  // Every request gives up within a second of `cancelled` turning true, also while it
  // connects or waits for an answer. A proxy that asks for authentication (407) is answered
  // with the proxy user and password, by the strongest scheme it offers.
  virtual Answer Head(const std::string& url, const ProxySettings& proxy, const CancelCheck& cancelled) = 0;
  // A GET that asks for "Range: bytes=<range_from>-" when range_from >= 0. The answer's status
  // code, or 0 when no answer came, the transfer broke off before the body's end, or the body
  // refused or aborted it.
  virtual Answer Get(const std::string& url, const ProxySettings& proxy, int64_t range_from, HttpBody& body,
                     const CancelCheck& cancelled) = 0;
};

}  // namespace setup
