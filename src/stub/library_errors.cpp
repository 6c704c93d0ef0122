// The standard library's throw helpers, as the stub links them. The library's own helpers
// raise its logic_error and runtime_error classes, whose texts are kept in a reference-counted
// string type with an implementation of its own; with the members that implementation pulls
// in, that is some 70 KB of the x86 image, for messages. These raise the engine's Error
// classes (base/error.hpp) with the same texts instead, and the exceptions without a text as
// the library does (std::bad_function_call's helper lives beside its class and stays). Every
// handler in the engine catches std::exception or the engine's classes.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "base/error.hpp"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_logic_error(const char* text) { throw setup::Error(text); }
void __throw_length_error(const char* text) { throw setup::Error(text); }
void __throw_invalid_argument(const char* text) { throw setup::ArgumentError(text); }
void __throw_out_of_range(const char* text) { throw setup::RangeError(text); }
void __throw_runtime_error(const char* text) { throw setup::Error(text); }
// The system's text for the error number, as the library's generic category gives it.
void __throw_system_error(int error) { throw setup::Error(strerror(error)); }

// The library's messages use %s, %zu and %%, as its own formatter reads them.
void __throw_out_of_range_fmt(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      text += va_arg(args, const char*);
      p += 1;
    } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
      text += std::to_string(va_arg(args, size_t));
      p += 2;
    } else if (p[0] == '%' && p[1] == '%') {
      text += '%';
      p += 1;
    } else {
      text += *p;
    }
  }
  va_end(args);
  throw setup::RangeError(text);
}

}  // namespace std
