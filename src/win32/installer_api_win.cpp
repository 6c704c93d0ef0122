#include "installer_api_win.hpp"

#include <windows.h>

#include <stdexcept>

#include "system_library_win.hpp"

namespace setup {

namespace {

template <typename Fn>
Fn InstallerFunction(const char* name) {
  Fn fn = SystemFunction<Fn>("msi.dll", name);
  if (!fn) throw std::runtime_error(std::string("Windows Installer function ") + name + " is not available");
  return fn;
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
  DWORD length = MAX_PATH;
  if (get(product_code.c_str(), property.c_str(), buffer, &length) != ERROR_SUCCESS) return false;
  value.assign(buffer, length <= MAX_PATH ? length : MAX_PATH);
  return true;
}

}  // namespace setup
