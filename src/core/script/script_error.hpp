// A failure inside a script statement. The executor catches it and reports its message
// together with the statement number; ConversionError (base/int_text.hpp) and
// RangeError from parameter lookup are reported the same way.
#pragma once
#include <string>

#include "base/error.hpp"

namespace setup {

class ScriptError : public Error {
 public:
  explicit ScriptError(const std::string& message) : Error(message) {}
};

}  // namespace setup
