// The companion library beside the stub, loaded from there by full path.
#pragma once
#include <windows.h>

#include <string>

#include "platform/setup_library.hpp"

namespace setup {

class Win32SetupLibrary : public SetupLibrary {
 public:
  explicit Win32SetupLibrary(std::string library_path) : path_(std::move(library_path)) {}
  ~Win32SetupLibrary() override;
  bool ExtractArchive(const std::string& archive, const std::string& destination, std::string& reason) override;
  bool ExtractArchive(const std::string& archive, const std::string& destination, std::string& reason,
                      const ExtractProgress& progress) override;

 private:
  std::string path_;
  HMODULE module_ = nullptr;
};

}  // namespace setup
