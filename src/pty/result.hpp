#pragma once
// Errors of the pseudo-terminal layer are values: one line of text for the
// user plus the operating system's error code, when there is one, so callers
// can word their own message and append the system's text as the cause.

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace brisklane::pty {

// The system's text for an errno value ("No such file or directory").
std::string os_error_text(int os_error);

struct Error {
  std::string message;
  int os_error = 0;  // errno; 0 when the failure did not come from the system

  // The system's text for `os_error`, empty when there is none.
  std::string cause() const { return os_error == 0 ? std::string() : os_error_text(os_error); }
  // "message: cause", or just the message.
  std::string text() const {
    return os_error == 0 ? message : message + ": " + os_error_text(os_error);
  }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT: implicit by design

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

}  // namespace brisklane::pty
