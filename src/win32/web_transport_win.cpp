#include "web_transport_win.hpp"

#include <windows.h>
#include <objbase.h>
#include <urlmon.h>
#include <winhttp.h>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "system_error_win.hpp"
#include "system_library_win.hpp"

namespace setup {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return L"";
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return "";
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// ---- URL monikers ---------------------------------------------------------------------------

using DownloadToCacheFileFn = HRESULT(WINAPI*)(LPUNKNOWN, LPCSTR, LPSTR, DWORD, DWORD, IBindStatusCallback*);

const IID kIidBindStatusCallback = {0x79eac9c1, 0xbaf9, 0x11ce, {0x8c, 0x82, 0x00, 0xaa, 0x00, 0x4b, 0xa9, 0x0b}};
const IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The bind-status callback handed to the download call: it forwards the progress reports
// and turns a cancel into E_ABORT. A report that fails also stops the transfer with E_ABORT;
// its error is kept and raised again once the download call has returned, so it reaches the
// caller instead of passing for a failed transfer. It lives on the caller's stack for the
// length of the call; the reference count is kept for the moniker layer's sake.
class BindStatus : public IBindStatusCallback {
 public:
  explicit BindStatus(const UrlMonikers::Progress& progress) : progress_(progress) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, kIidUnknown) || IsEqualIID(riid, kIidBindStatusCallback)) {
      *object = static_cast<IBindStatusCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&references_)); }

  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG maximum, ULONG status, LPCWSTR text) override {
    if (failure_) return E_ABORT;
    try {
      return progress_ && !progress_(progress, maximum, status, Narrow(text)) ? E_ABORT : S_OK;
    } catch (...) {
      failure_ = std::current_exception();
      return E_ABORT;
    }
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

  // Raises the error of a failing report again, on the caller's thread.
  void RaiseFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const UrlMonikers::Progress& progress_;
  std::exception_ptr failure_;
  LONG references_ = 1;
};

// ---- WinHTTP --------------------------------------------------------------------------------

struct WinHttp {
  decltype(&WinHttpOpen) open = nullptr;
  decltype(&WinHttpCrackUrl) crack = nullptr;
  decltype(&WinHttpConnect) connect = nullptr;
  decltype(&WinHttpOpenRequest) open_request = nullptr;
  decltype(&WinHttpSetCredentials) set_credentials = nullptr;
  decltype(&WinHttpAddRequestHeaders) add_headers = nullptr;
  decltype(&WinHttpSendRequest) send = nullptr;
  decltype(&WinHttpReceiveResponse) receive = nullptr;
  decltype(&WinHttpQueryHeaders) query_headers = nullptr;
  decltype(&WinHttpReadData) read = nullptr;
  decltype(&WinHttpCloseHandle) close = nullptr;
  bool loaded = false;
};

const WinHttp& WinHttpFunctions() {
  static const WinHttp functions = [] {
    WinHttp f;
    HMODULE module = SystemLibrary("winhttp.dll");
    if (!module) return f;
    auto get = [module](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
          reinterpret_cast<void*>(GetProcAddress(module, name)));
      return slot != nullptr;
    };
    f.loaded = get(f.open, "WinHttpOpen") && get(f.crack, "WinHttpCrackUrl") && get(f.connect, "WinHttpConnect") &&
               get(f.open_request, "WinHttpOpenRequest") && get(f.set_credentials, "WinHttpSetCredentials") &&
               get(f.add_headers, "WinHttpAddRequestHeaders") && get(f.send, "WinHttpSendRequest") &&
               get(f.receive, "WinHttpReceiveResponse") && get(f.query_headers, "WinHttpQueryHeaders") &&
               get(f.read, "WinHttpReadData") && get(f.close, "WinHttpCloseHandle");
    return f;
  }();
  return functions;
}

// The three handles of one request, closed in reverse order.
class Request {
 public:
  explicit Request(const WinHttp& api) : api_(api) {}
  ~Request() {
    for (HINTERNET h : {request, connection, session})
      if (h) api_.close(h);
  }
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

 private:
  const WinHttp& api_;
};

// Opens and sends a request; the status code of its answer, 0 when none came.
int Send(const WinHttp& api, Request& r, const wchar_t* verb, const std::string& url, const ProxySettings& proxy,
         const std::wstring& extra_headers) {
  if (!api.loaded) return 0;
  std::wstring wide_url = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  wchar_t host[256] = {}, path[2048] = {}, extra[2048] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = 255;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2047;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 2047;
  if (!api.crack(wide_url.c_str(), 0, 0, &parts)) return 0;

  std::wstring proxy_name;
  if (!proxy.server.empty()) proxy_name = Wide(proxy.server + (proxy.port.empty() ? "" : ":" + proxy.port));
  r.session = api.open(L"Mozilla/3.0 (compatible)",
                       proxy_name.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                       proxy_name.empty() ? WINHTTP_NO_PROXY_NAME : proxy_name.c_str(), WINHTTP_NO_PROXY_BYPASS, 0);
  if (!r.session) return 0;
  r.connection = api.connect(r.session, host, parts.nPort, 0);
  if (!r.connection) return 0;
  const std::wstring object = std::wstring(path) + extra;
  const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  r.request = api.open_request(r.connection, verb, object.c_str(), nullptr, WINHTTP_NO_REFERER,
                               WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (!r.request) return 0;
  if (!proxy.server.empty() && !proxy.user.empty()) {
    const std::wstring user = Wide(proxy.user), password = Wide(proxy.password);
    api.set_credentials(r.request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC, user.c_str(),
                        password.c_str(), nullptr);
  }
  const std::wstring headers = L"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n" + extra_headers;
  api.add_headers(r.request, headers.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
  if (!api.send(r.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) return 0;
  if (!api.receive(r.request, nullptr)) return 0;
  DWORD status = 0, size = sizeof status;
  if (!api.query_headers(r.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                         &status, &size, WINHTTP_NO_HEADER_INDEX))
    return 0;
  return static_cast<int>(status);
}

}  // namespace

UrlMonikers::Result Win32UrlMonikers::DownloadToCache(const std::string& url, const Progress& progress,
                                                      std::string& cache_file) {
  cache_file.clear();
  HMODULE module = SystemLibrary("urlmon.dll");
  if (!module || !GetProcAddress(module, "URLDownloadToFileA")) return Result::kMissing;
  auto download =
      reinterpret_cast<DownloadToCacheFileFn>(reinterpret_cast<void*>(GetProcAddress(module, "URLDownloadToCacheFileA")));
  if (!download) return Result::kMissing;

  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const UINT error_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  BindStatus callback(progress);
  char buffer[MAX_PATH + 1] = {};
  const HRESULT result = download(nullptr, url.c_str(), buffer, MAX_PATH, 0, &callback);
  SetErrorMode(error_mode);
  if (SUCCEEDED(com)) CoUninitialize();
  callback.RaiseFailure();
  if (result == E_OUTOFMEMORY) throw std::runtime_error(SystemErrorText(static_cast<DWORD>(E_OUTOFMEMORY)));
  if (result != S_OK) return Result::kFailed;
  cache_file = buffer;
  return Result::kOk;
}

HttpClient::Answer Win32HttpClient::Head(const std::string& url, const ProxySettings& proxy) {
  const WinHttp& api = WinHttpFunctions();
  Request r(api);
  Answer answer;
  answer.status = Send(api, r, L"HEAD", url, proxy, L"");
  if (answer.status == 0) return answer;
  DWORD size = 0;
  api.query_headers(r.request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                    WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return answer;
  std::vector<wchar_t> raw(size / sizeof(wchar_t) + 1);
  if (!api.query_headers(r.request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                         WINHTTP_NO_HEADER_INDEX))
    return answer;
  const std::string text = Narrow(raw.data());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) answer.header_lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return answer;
}

int Win32HttpClient::Get(const std::string& url, const ProxySettings& proxy, int64_t range_from, HttpBody& body) {
  const WinHttp& api = WinHttpFunctions();
  Request r(api);
  const std::wstring range = range_from >= 0 ? L"Range: bytes=" + std::to_wstring(range_from) + L"-\r\n" : L"";
  const int status = Send(api, r, L"GET", url, proxy, range);
  if (status == 0 || !body.Begin(status)) return 0;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!api.read(r.request, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) return 0;
    if (read == 0) return status;
    if (!body.Data(buffer.data(), read)) return 0;
  }
}

}  // namespace setup
