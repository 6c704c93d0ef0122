// The "Run" value that resumes a setup after a restart.
#pragma once
#include <string>

namespace setup {

inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";

// The value's name: the 8 characters of the product code after its opening brace.
inline std::string RunValueName(const std::string& product_code) {
  return product_code.substr(product_code.empty() ? 0 : 1, 8);
}

}  // namespace setup
