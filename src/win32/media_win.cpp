/*
 * Wires the downloader and media layer from members declared before them.
 */
#include "media_win.hpp"

#include "file_system_win.hpp"

namespace setup {

Win32Media::Win32Media(SetupLibrary& library)
    : downloader_(SystemFileSystem(), &monikers_, &http_), layer_({&library, &downloader_, &retry_}) {}

}  // namespace setup
