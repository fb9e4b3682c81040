#pragma once
// Outcome of an operation that yields nothing but may fail with one line of
// text meant for the user.

#include <string>
#include <utility>

namespace brisklane::fs {

class Status {
 public:
  Status() = default;
  static Status success() { return Status(); }
  static Status failure(std::string message) {
    Status s;
    s.error_ = message.empty() ? std::string("unknown error") : std::move(message);
    return s;
  }

  bool ok() const { return error_.empty(); }
  explicit operator bool() const { return ok(); }
  // Empty on success.
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

}  // namespace brisklane::fs
