#include "web_transport_win.hpp"

#include <windows.h>
#include <objbase.h>
#include <urlmon.h>
#include <winhttp.h>

#include <exception>
#include <type_traits>
#include <vector>

#include "base/error.hpp"
#include "media/proxy_auth.hpp"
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
//
// Requests run in WinHTTP's asynchronous mode: the calling thread starts each step (send,
// receive the headers, read a block) and waits for its completion in steps of at most 100 ms,
// asking the caller's cancel check between them. A cancel closes the request handle, which
// WinHTTP allows for asynchronous requests while a step is under way, and returns at once.

// Every request gives up on a connection that does not come about, and on a server that stops
// taking or sending data, after these; name resolution keeps the system's limit.
constexpr int kConnectTimeoutMs = 30000;
constexpr int kSendTimeoutMs = 30000;
constexpr int kReceiveTimeoutMs = 60000;
constexpr DWORD kCancelPollMs = 100;

struct WinHttp {
  decltype(&WinHttpOpen) open = nullptr;
  decltype(&WinHttpCrackUrl) crack = nullptr;
  decltype(&WinHttpConnect) connect = nullptr;
  decltype(&WinHttpOpenRequest) open_request = nullptr;
  decltype(&WinHttpSetStatusCallback) set_callback = nullptr;
  decltype(&WinHttpSetOption) set_option = nullptr;
  decltype(&WinHttpSetTimeouts) set_timeouts = nullptr;
  decltype(&WinHttpSetCredentials) set_credentials = nullptr;
  decltype(&WinHttpQueryAuthSchemes) query_auth_schemes = nullptr;
  decltype(&WinHttpAddRequestHeaders) add_headers = nullptr;
  decltype(&WinHttpSendRequest) send = nullptr;
  decltype(&WinHttpReceiveResponse) receive = nullptr;
  decltype(&WinHttpQueryHeaders) query_headers = nullptr;
  decltype(&WinHttpReadData) read = nullptr;
  decltype(&WinHttpCloseHandle) close = nullptr;
  std::string missing;  // the library or the first function that could not be had; "" when loaded
};

const WinHttp& WinHttpFunctions() {
  static const WinHttp functions = [] {
    WinHttp f;
    HMODULE module = SystemLibrary("winhttp.dll");
    if (!module) {
      f.missing = "winhttp.dll";
      return f;
    }
    auto get = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
          reinterpret_cast<void*>(GetProcAddress(module, name)));
      if (!slot && f.missing.empty()) f.missing = std::string(name) + " in winhttp.dll";
    };
    get(f.open, "WinHttpOpen");
    get(f.crack, "WinHttpCrackUrl");
    get(f.connect, "WinHttpConnect");
    get(f.open_request, "WinHttpOpenRequest");
    get(f.set_callback, "WinHttpSetStatusCallback");
    get(f.set_option, "WinHttpSetOption");
    get(f.set_timeouts, "WinHttpSetTimeouts");
    get(f.set_credentials, "WinHttpSetCredentials");
    get(f.query_auth_schemes, "WinHttpQueryAuthSchemes");
    get(f.add_headers, "WinHttpAddRequestHeaders");
    get(f.send, "WinHttpSendRequest");
    get(f.receive, "WinHttpReceiveResponse");
    get(f.query_headers, "WinHttpQueryHeaders");
    get(f.read, "WinHttpReadData");
    get(f.close, "WinHttpCloseHandle");
    return f;
  }();
  return functions;
}

// What WinHTTP's callbacks hand to the waiting thread: the completion of the one step under
// way, and the buffer a read fills. WinHTTP may still call back after a cancel has closed the
// request handle, so the object lives until both the handle's closing notification and the
// waiting thread have let it go.
class Completion {
 public:
  Completion() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), buffer(64 * 1024) {}
  bool Usable() const { return event_ != nullptr; }

  void Complete(DWORD status, DWORD value) {
    status_ = status;
    value_ = value;
    SetEvent(event_);
  }
  // Waits for the step just started; false when `cancelled` turned true first.
  bool Await(const CancelCheck& cancelled) {
    for (;;) {
      if (WaitForSingleObject(event_, kCancelPollMs) == WAIT_OBJECT_0) return true;
      if (cancelled && cancelled()) return false;
    }
  }
  DWORD Status() const { return status_; }
  DWORD Value() const { return value_; }

  void Release() {
    if (InterlockedDecrement(&references_) == 0) delete this;
  }

 private:
  ~Completion() {
    if (event_) CloseHandle(event_);
  }
  HANDLE event_;
  LONG volatile references_ = 2;  // the request handle's and the waiting thread's
  DWORD status_ = 0;
  DWORD value_ = 0;

 public:
  std::vector<char> buffer;
};

void CALLBACK OnRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* completion = reinterpret_cast<Completion*>(context);
  if (!completion) return;  // the session's and the connection's notifications
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      completion->Complete(status, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      completion->Complete(status, length);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      completion->Complete(status, info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : 0);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      completion->Release();
      break;
    default:
      break;
  }
}

// One request: its three handles (closed in reverse order) and its completion.
class Request : public ProxyAuthRequest {
 public:
  Request(const WinHttp& api, const ProxySettings& proxy, const CancelCheck& cancelled)
      : api_(api), proxy_(proxy), cancelled_(cancelled), completion_(new Completion) {}
  ~Request() override {
    if (request) api_.close(request);
    // Without a handle that carries it, nothing else lets the completion go.
    if (!attached_) completion_->Release();
    for (HINTERNET h : {connection, session})
      if (h) api_.close(h);
    completion_->Release();
  }

  // Opens the handles for `verb` on `url` with the request headers `headers`; false when any
  // cannot be had.
  bool Open(const wchar_t* verb, const std::string& url, const std::wstring& headers);

  // ProxyAuthRequest: sends and waits for the answer's headers.
  int Send() override;
  bool OfferedProxySchemes(uint32_t& schemes) override {
    DWORD supported = 0, first = 0, target = 0;
    if (!api_.query_auth_schemes(request, &supported, &first, &target)) return false;
    schemes = supported;
    return true;
  }
  bool SetProxyCredentials(uint32_t scheme) override {
    const std::wstring user = Wide(proxy_.user), password = Wide(proxy_.password);
    return api_.set_credentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, user.c_str(), password.c_str(), nullptr) !=
           FALSE;
  }

  // The answer's status code, with proxy authentication as the proxy asks for it; 0 when none
  // came. `failure` tells a proxy authentication that cannot be answered.
  int Exchange(std::string& failure) {
    return SendAnsweringProxy(*this, !proxy_.server.empty() && !proxy_.user.empty(), failure);
  }
  // Reads the next block of the body into the completion's buffer: its size, 0 at the end,
  // -1 when the read failed or was cancelled.
  int64_t Read();
  const char* Data() const { return completion_->buffer.data(); }

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

 private:
  // Waits for the step just started; true when it ended with `expected`.
  bool Await(DWORD expected) { return completion_->Await(cancelled_) && completion_->Status() == expected; }
  DWORD_PTR Context() const { return reinterpret_cast<DWORD_PTR>(completion_); }

  const WinHttp& api_;
  const ProxySettings& proxy_;
  const CancelCheck& cancelled_;
  Completion* completion_;
  bool attached_ = false;  // the request handle carries the completion as its context
};

bool Request::Open(const wchar_t* verb, const std::string& url, const std::wstring& headers) {
  if (!api_.missing.empty() || !completion_->Usable()) return false;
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
  if (!api_.crack(wide_url.c_str(), 0, 0, &parts)) return false;

  std::wstring proxy_name;
  if (!proxy_.server.empty()) proxy_name = Wide(proxy_.server + (proxy_.port.empty() ? "" : ":" + proxy_.port));
  session = api_.open(L"Mozilla/3.0 (compatible)",
                      proxy_name.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                      proxy_name.empty() ? WINHTTP_NO_PROXY_NAME : proxy_name.c_str(), WINHTTP_NO_PROXY_BYPASS,
                      WINHTTP_FLAG_ASYNC);
  if (!session) return false;
  // The connection and the request take the session's callback as they are made.
  if (api_.set_callback(session, OnRequestStatus,
                        WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                        0) == WINHTTP_INVALID_STATUS_CALLBACK)
    return false;
  connection = api_.connect(session, host, parts.nPort, 0);
  if (!connection) return false;
  const std::wstring object = std::wstring(path) + extra;
  const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  request = api_.open_request(connection, verb, object.c_str(), nullptr, WINHTTP_NO_REFERER,
                              WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (!request) return false;
  DWORD_PTR context = Context();
  attached_ = api_.set_option(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) != FALSE;
  if (!attached_) return false;
  if (!api_.set_timeouts(request, 0, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs)) return false;
  return api_.add_headers(request, headers.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD) != FALSE;
}

int Request::Send() {
  if (!api_.send(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, Context())) return 0;
  if (!Await(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)) return 0;
  if (!api_.receive(request, nullptr)) return 0;
  if (!Await(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) return 0;
  DWORD status = 0, size = sizeof status;
  if (!api_.query_headers(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &status, &size, WINHTTP_NO_HEADER_INDEX))
    return 0;
  return static_cast<int>(status);
}

int64_t Request::Read() {
  if (!api_.read(request, completion_->buffer.data(), static_cast<DWORD>(completion_->buffer.size()), nullptr))
    return -1;
  if (!Await(WINHTTP_CALLBACK_STATUS_READ_COMPLETE)) return -1;
  return completion_->Value();
}

const wchar_t* const kAcceptHeader = L"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";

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
  if (result == E_OUTOFMEMORY) throw Error(SystemErrorText(static_cast<DWORD>(E_OUTOFMEMORY)));
  if (result != S_OK) return Result::kFailed;
  cache_file = buffer;
  return Result::kOk;
}

bool Win32HttpClient::Load(std::string& missing) {
  missing = WinHttpFunctions().missing;
  return missing.empty();
}

HttpClient::Answer Win32HttpClient::Head(const std::string& url, const ProxySettings& proxy,
                                         const CancelCheck& cancelled) {
  const WinHttp& api = WinHttpFunctions();
  Request r(api, proxy, cancelled);
  Answer answer;
  if (!r.Open(L"HEAD", url, kAcceptHeader)) return answer;
  answer.status = r.Exchange(answer.failure);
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

HttpClient::Answer Win32HttpClient::Get(const std::string& url, const ProxySettings& proxy, int64_t range_from,
                                        HttpBody& body, const CancelCheck& cancelled) {
  const WinHttp& api = WinHttpFunctions();
  Request r(api, proxy, cancelled);
  Answer answer;
  const std::wstring range = range_from >= 0 ? L"Range: bytes=" + Wide(std::to_string(range_from)) + L"-\r\n" : L"";
  if (!r.Open(L"GET", url, kAcceptHeader + range)) return answer;
  const int status = r.Exchange(answer.failure);
  if (status == 0 || !body.Begin(status)) return answer;
  for (;;) {
    const int64_t read = r.Read();
    if (read < 0) return answer;
    if (read == 0) {
      answer.status = status;
      return answer;
    }
    if (!body.Data(r.Data(), static_cast<size_t>(read))) return answer;
  }
}

}  // namespace setup
