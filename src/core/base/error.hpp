// The engine's failures. Each carries its message text and is a std::exception, so every
// handler that reports e.what() reports it. The engine throws these rather than the standard
// library's exception classes: those keep their text in a reference-counted string of their
// own, and the stub would link that string's whole implementation for a message.
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace setup {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// An index or a line past the end of its list.
class RangeError : public Error {
 public:
  using Error::Error;
};

// An argument the operation cannot take.
class ArgumentError : public Error {
 public:
  using Error::Error;
};

}  // namespace setup
