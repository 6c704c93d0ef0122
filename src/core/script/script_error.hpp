// A failure inside a script statement. The executor catches it and reports its message
// together with the statement number; ConversionError (base/int_text.hpp) and
// std::out_of_range from parameter lookup are reported the same way.
#pragma once
#include <stdexcept>
#include <string>

namespace setup {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace setup
