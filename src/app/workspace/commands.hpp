#pragma once
// The about box and the web site.

#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The web site the `website` command opens; its domain is in the title.
inline constexpr std::string_view kWebsiteDomain = "brisklane.dev";
inline constexpr std::string_view kWebsiteUrl = "https://brisklane.dev";

namespace run {
Task about(App& app, const Command& c);
Task website(App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
