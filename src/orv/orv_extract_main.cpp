// orv-extract [-t THREADS] ARCHIVE DEST: the host command over the library's 7-Zip reader.
// THREADS decode an LZMA2 stream cut into blocks (default: one per core; 1: sequential).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_target.hpp"

int main(int argc, char** argv) {
  orv::Limits limits;
  int first = 1;
  if (argc == 5 && std::strcmp(argv[1], "-t") == 0) {
    char* end = nullptr;
    long threads = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || threads < 1 || threads > 256) {
      std::fprintf(stderr, "orv-extract: -t takes a thread count from 1 to 256\n");
      return 2;
    }
    limits.threads = unsigned(threads);
    first = 3;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: orv-extract [-t THREADS] ARCHIVE DEST\n");
    return 2;
  }
  std::string error;
  try {
    orv::FileSource source(argv[first]);
    orv::HostTarget target(argv[first + 1]);
    if (orv::Extract(source, target, &error, limits)) return 0;
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::fprintf(stderr, "orv-extract: %s: %s\n", argv[first], error.c_str());
  return 1;
}
