#pragma once
// Checks of single settings values, shared by the settings reader. Each adds
// one problem line and gives nothing when the value has the wrong kind.

#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::settings {

// "string", "integer", "float", "boolean", "datetime", "array" or "table".
std::string_view value_kind(const toml::node& value);

// "{name} must be {expected} (found {kind}); using the default"
std::string wrong_type_problem(std::string_view name, std::string_view expected,
                               const toml::node& value);

std::optional<std::string> expect_text(std::string_view name, const toml::node& value,
                                       std::vector<std::string>& problems,
                                       std::string_view expected = "text in quotes");
std::optional<bool> expect_bool(std::string_view name, const toml::node& value,
                                std::vector<std::string>& problems);

}  // namespace brisklane::settings
