#pragma once
// The one result type: a value, or one line of text for the user saying why
// there is none, with the operating system's error code when the failure came
// from the system. `Status` is the form that carries no value.

#include <concepts>
#include <string>
#include <utility>
#include <variant>

namespace brisklane::base {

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

namespace detail {
inline Error named(Error e) {
  if (e.message.empty()) e.message = "unknown error";
  return e;
}
}  // namespace detail

template <class T>
class Result {
 public:
  Result()
    requires std::default_initializable<T>
  = default;
  Result(T value) : v_(std::move(value)) {}                // NOLINT: implicit by design
  Result(Error error) : v_(detail::named(std::move(error))) {}  // NOLINT: implicit by design
  static Result failure(std::string message, int os_error = 0) {
    return Result(Error{std::move(message), os_error});
  }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* get() { return std::get_if<0>(&v_); }
  const T* get() const { return std::get_if<0>(&v_); }

  // The user's line of text; empty on success.
  const std::string& error() const { return fault().message; }
  // errno of a system failure; 0 on success or when the system gave none.
  int os_error() const { return fault().os_error; }
  // The message with the system's text appended; empty on success.
  std::string error_text() const { return fault().text(); }
  const Error& fault() const {
    static const Error none;
    const Error* e = std::get_if<1>(&v_);
    return e ? *e : none;
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(detail::named(std::move(error))), ok_(false) {}  // NOLINT
  static Result success() { return Result(); }
  static Result failure(std::string message, int os_error = 0) {
    return Result(Error{std::move(message), os_error});
  }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_.message; }
  int os_error() const { return error_.os_error; }
  std::string error_text() const { return ok_ ? std::string() : error_.text(); }
  const Error& fault() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace brisklane::base
