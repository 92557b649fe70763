// The compiler's exception classes. All are thrown by value and caught by
// reference; the compile entry point maps them to its result codes.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace CppComp {

// Base of the compiler's exceptions: carries a message text, empty when none.
class CppException : public std::exception {
 public:
  CppException() = default;
  explicit CppException(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// An illegal or conflicting converter directive, or an input file that
// cannot be taken; the text names the offending argument.
class CppInvalidArgumentException : public CppException {
 public:
  explicit CppInvalidArgumentException(const std::string& offending)
      : CppException("*** Illegal option '" + offending + "'") {}
};

// The C51 installation check failed.
class CppSecurityException : public CppException {
 public:
  CppSecurityException() : CppException("INVALID C51 COMPILER.") {}
};

// A back-end tool's program could not be found or started; the tool sets
// the text (the program path, ':' and the system's reason).
class CppSpawnException : public CppException {
 public:
  explicit CppSpawnException(std::string message) : CppException(std::move(message)) {}
};

}  // namespace CppComp
