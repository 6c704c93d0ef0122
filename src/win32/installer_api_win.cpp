#include "installer_api_win.hpp"

#include <windows.h>

#include "base/error.hpp"
#include "system_library_win.hpp"

namespace setup {

namespace {

using MSIHANDLE = unsigned long;
using InstallUiHandler = int(WINAPI*)(LPVOID context, UINT type, LPCSTR message);
// The API takes small integers in place of a path here, so the value is a number dressed as a
// pointer and is not to be read as text. A reinterpret_cast is not a constant expression, hence
// const and not constexpr.
const LPCSTR kOpenTransacted = reinterpret_cast<LPCSTR>(1);  // MSIDBOPEN_TRANSACT

template <typename Fn>
Fn InstallerFunction(const char* name) {
  Fn fn = SystemFunction<Fn>("msi.dll", name);
  if (!fn) throw Error(std::string("Windows Installer function ") + name + " is not available");
  return fn;
}

// The external handler msi.dll calls: the context is the sink. No exception leaves it.
int WINAPI ExternalUiHandler(LPVOID context, UINT type, LPCSTR message) {
  try {
    return static_cast<InstallerMessageSink*>(context)->OnInstallerMessage(type, message ? message : "");
  } catch (...) {
    // Zero tells Windows Installer that the message was not handled, so it carries on with its own
    // handling.
    return 0;
  }
}

}  // namespace

int Win32InstallerApi::QueryProductState(const std::string& product_code) {
  using Fn = int(WINAPI*)(LPCSTR);
  return InstallerFunction<Fn>("MsiQueryProductStateA")(product_code.c_str());
}

bool Win32InstallerApi::GetProductInfo(const std::string& product_code, const std::string& property,
                                       std::string& value) {
  using Fn = UINT(WINAPI*)(LPCSTR, LPCSTR, LPSTR, LPDWORD);
  auto get = InstallerFunction<Fn>("MsiGetProductInfoA");
  char buffer[MAX_PATH + 1] = {};
  // In: the room in the buffer; out: the length without the terminator. A value that does not fit
  // makes the call fail, and value then keeps its old content.
  DWORD length = MAX_PATH;
  if (get(product_code.c_str(), property.c_str(), buffer, &length) != ERROR_SUCCESS) return false;
  value.assign(buffer, length <= MAX_PATH ? length : MAX_PATH);
  return true;
}

// Changes made through this handle reach the file only with CommitDatabase; closing it without
// that call discards them.
unsigned Win32InstallerApi::OpenDatabaseTransacted(const std::string& path, MsiHandle& database) {
  using Fn = UINT(WINAPI*)(LPCSTR, LPCSTR, MSIHANDLE*);
  MSIHANDLE handle = 0;
  const UINT result = InstallerFunction<Fn>("MsiOpenDatabaseA")(path.c_str(), kOpenTransacted, &handle);
  // The handle is zero after a failure, so a caller never keeps an old one by mistake.
  database = result == ERROR_SUCCESS ? handle : 0;
  return result;
}

// A view is opened, run with ExecuteView and ended with CloseView; its handle still needs
// CloseHandle after that.
unsigned Win32InstallerApi::OpenView(MsiHandle database, const std::string& query, MsiHandle& view) {
  using Fn = UINT(WINAPI*)(MSIHANDLE, LPCSTR, MSIHANDLE*);
  MSIHANDLE handle = 0;
  const UINT result = InstallerFunction<Fn>("MsiDatabaseOpenViewA")(database, query.c_str(), &handle);
  view = result == ERROR_SUCCESS ? handle : 0;
  return result;
}

// The parameters fill the question marks of the query in order, passed as a record of strings.
// Without parameters no record is made.
unsigned Win32InstallerApi::ExecuteView(MsiHandle view, const std::vector<std::string>& parameters) {
  using CreateFn = MSIHANDLE(WINAPI*)(UINT);
  using SetStringFn = UINT(WINAPI*)(MSIHANDLE, UINT, LPCSTR);
  using ExecuteFn = UINT(WINAPI*)(MSIHANDLE, MSIHANDLE);
  using CloseFn = UINT(WINAPI*)(MSIHANDLE);
  auto execute = InstallerFunction<ExecuteFn>("MsiViewExecute");
  if (parameters.empty()) return execute(view, 0);
  // These are looked up before the record exists, so a missing function cannot throw past an open
  // record.
  auto set_string = InstallerFunction<SetStringFn>("MsiRecordSetStringA");
  auto close = InstallerFunction<CloseFn>("MsiCloseHandle");
  const MSIHANDLE record = InstallerFunction<CreateFn>("MsiCreateRecord")(static_cast<UINT>(parameters.size()));
  if (!record) return ERROR_OUTOFMEMORY;
  UINT result = ERROR_SUCCESS;
  // Record fields count from 1: for two parameters, index 0 goes to field 1 and index 1 to field
  // 2. The first failure stops the loop and skips the execution, but the record is still closed.
  for (size_t i = 0; i < parameters.size() && result == ERROR_SUCCESS; ++i)
    result = set_string(record, static_cast<UINT>(i + 1), parameters[i].c_str());
  if (result == ERROR_SUCCESS) result = execute(view, record);
  close(record);
  return result;
}

unsigned Win32InstallerApi::CloseView(MsiHandle view) {
  using Fn = UINT(WINAPI*)(MSIHANDLE);
  return InstallerFunction<Fn>("MsiViewClose")(view);
}

unsigned Win32InstallerApi::CommitDatabase(MsiHandle database) {
  using Fn = UINT(WINAPI*)(MSIHANDLE);
  return InstallerFunction<Fn>("MsiDatabaseCommit")(database);
}

unsigned Win32InstallerApi::CloseHandle(MsiHandle handle) {
  using Fn = UINT(WINAPI*)(MSIHANDLE);
  return InstallerFunction<Fn>("MsiCloseHandle")(handle);
}

void Win32InstallerApi::SetInternalUI(uint32_t level) {
  using Fn = int(WINAPI*)(int, HWND*);
  InstallerFunction<Fn>("MsiSetInternalUI")(static_cast<int>(level), nullptr);
}

void Win32InstallerApi::SetExternalUI(InstallerMessageSink* sink, uint32_t filter) {
  using Fn = InstallUiHandler(WINAPI*)(InstallUiHandler, DWORD, LPVOID);
  // A null sink removes the handler together with its filter. The sink is stored as a bare pointer
  // and is not owned, so it must live until it is replaced or removed.
  InstallerFunction<Fn>("MsiSetExternalUIA")(sink ? ExternalUiHandler : nullptr, sink ? filter : 0, sink);
}

unsigned Win32InstallerApi::EnableLog(uint32_t mode, const std::string& path, uint32_t attributes) {
  using Fn = UINT(WINAPI*)(DWORD, LPCSTR, DWORD);
  return InstallerFunction<Fn>("MsiEnableLogA")(mode, path.c_str(), attributes);
}

// Returns when the installation has ended; the sink is called while this call is still running.
unsigned Win32InstallerApi::InstallProduct(const std::string& package, const std::string& command_line) {
  using Fn = UINT(WINAPI*)(LPCSTR, LPCSTR);
  return InstallerFunction<Fn>("MsiInstallProductA")(package.c_str(), command_line.c_str());
}

// Opens a session on the package. SetProperty, DoAction and GetMode work on its handle, and
// properties have to be set before the action that reads them.
unsigned Win32InstallerApi::OpenPackage(const std::string& package, MsiHandle& handle) {
  using Fn = UINT(WINAPI*)(LPCSTR, MSIHANDLE*);
  MSIHANDLE h = 0;
  const UINT result = InstallerFunction<Fn>("MsiOpenPackageA")(package.c_str(), &h);
  handle = result == ERROR_SUCCESS ? h : 0;
  return result;
}

unsigned Win32InstallerApi::SetProperty(MsiHandle handle, const std::string& name, const std::string& value) {
  using Fn = UINT(WINAPI*)(MSIHANDLE, LPCSTR, LPCSTR);
  return InstallerFunction<Fn>("MsiSetPropertyA")(handle, name.c_str(), value.c_str());
}

unsigned Win32InstallerApi::DoAction(MsiHandle handle, const std::string& action) {
  using Fn = UINT(WINAPI*)(MSIHANDLE, LPCSTR);
  return InstallerFunction<Fn>("MsiDoActionA")(handle, action.c_str());
}

bool Win32InstallerApi::GetMode(MsiHandle handle, int mode) {
  using Fn = BOOL(WINAPI*)(MSIHANDLE, int);
  return InstallerFunction<Fn>("MsiGetMode")(handle, mode) != FALSE;
}

std::string Win32InstallerApi::SystemErrorText(unsigned code) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own memory in buffer, which is why
  // the address of buffer is cast. IGNORE_INSERTS leaves markers such as %1 as they are, as there
  // are no arguments for them.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  // A code without a system message gives an empty string. Otherwise the line end is trimmed
  // below, so "Access is denied.\r\n" becomes "Access is denied."
  std::string text = n && buffer ? std::string(buffer, n) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace setup
