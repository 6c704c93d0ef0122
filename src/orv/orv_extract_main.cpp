// orv-extract ARCHIVE DEST: the host command over the library's 7-Zip reader.
#include <cstdio>
#include <cstring>

#include "host_target.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orv-extract ARCHIVE DEST\n");
    return 2;
  }
  std::string error;
  try {
    orv::FileSource source(argv[1]);
    orv::HostTarget target(argv[2]);
    if (orv::Extract(source, target, &error)) return 0;
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::fprintf(stderr, "orv-extract: %s: %s\n", argv[1], error.c_str());
  return 1;
}
