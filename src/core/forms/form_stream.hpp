// Dialog definition files: one entry of a 16-bit resource file (marker 0xFF, type 10
// RT_RCDATA, zero-terminated name, 16-bit memory flags, 32-bit data size) followed by a
// binary form stream (signature "TPF0"): the root component with its properties and the
// components it contains, to any depth. docs/dialog-format.md describes both.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/form_model.hpp"

namespace setup::forms {

// The text every fault of the resource header raises (the message begins with it).
inline constexpr const char* kInvalidStreamFormat = "Invalid stream format";
// The resource header's type (RT_RCDATA) and the memory flags written (moveable, pure,
// discardable), and the stream's signature.
inline constexpr uint16_t kFormResourceType = 10;
inline constexpr uint16_t kFormMemoryFlags = 0x1030;
inline constexpr char kFormSignature[] = "TPF0";

// Reads a whole definition file. Throws FormFormatError naming the byte offset and what was
// expected when the header or the stream is damaged; never reads outside `bytes`. Bytes after
// the root component (resource padding) are ignored.
FormModel ReadFormFile(std::string_view bytes);
// Reads a bare form stream starting with "TPF0"; offsets in errors count from `base`.
FormModel ReadFormStream(std::string_view bytes, uint64_t base = 0);

// Writes a model as a definition file (form_stream_writer.cpp) (resource header named after the root's class in
// upper case, memory flags 0x1030) or as a bare stream. Throws std::invalid_argument when the
// model cannot be written (a name longer than 255 bytes, components out of order).
std::string WriteFormFile(const FormModel& model);
std::string WriteFormStream(const FormModel& model);

// The 80-bit extended type: its ten stored bytes to and from the widest native type.
long double ExtendedToLongDouble(const std::array<uint8_t, 10>& bytes);
std::array<uint8_t, 10> LongDoubleToExtended(long double value);

}  // namespace setup::forms
