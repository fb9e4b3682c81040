#include "base/result.hpp"

#include <cstring>

namespace brisklane::base {

std::string os_error_text(int os_error) {
  char buffer[256] = {};
  // The GNU form returns a pointer that may or may not be the buffer.
  const char* text = ::strerror_r(os_error, buffer, sizeof buffer);
  return text ? std::string(text) : std::string("error ") + std::to_string(os_error);
}

}  // namespace brisklane::base
