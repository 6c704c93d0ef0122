// What a web server or a project hands the web media layer: header lines of a HEAD answer
// (the length a transfer is counted against) and a web media block's integrity line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "base/text.hpp"
#include "media/downloader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = setup::SplitLines(text);
  const int64_t length = setup::ContentLength(lines);
  if (length < 0) std::abort();
  if (length > 0 && text.find(std::to_string(length)) == std::string::npos) std::abort();
  for (int64_t received : {int64_t{0}, length / 2, length, length + 1})
    if (setup::TransferPercentage(received, length) < 1 || setup::TransferPercentage(received, length) > 100)
      std::abort();
  (void)setup::ReceivedText(length, length);
  for (const std::string& line : lines) {
    const std::string digest = setup::ParseSha256Line(line);
    if (digest.empty()) continue;
    if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) std::abort();
  }
  return 0;
}
