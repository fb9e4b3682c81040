#pragma once
// A value or one line of text for the user saying why there is none.

#include <string>
#include <utility>
#include <variant>

namespace brisklane::app {

template <class T>
class Result {
 public:
  Result() = default;
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  static Result failure(std::string message) {
    Result r;
    r.v_ = Failure{message.empty() ? std::string("unknown error") : std::move(message)};
    return r;
  }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const T* get() const { return std::get_if<0>(&v_); }
  // Empty on success.
  const std::string& error() const {
    static const std::string none;
    const Failure* f = std::get_if<1>(&v_);
    return f ? f->message : none;
  }

 private:
  struct Failure {
    std::string message;
  };
  std::variant<T, Failure> v_;
};

}  // namespace brisklane::app
