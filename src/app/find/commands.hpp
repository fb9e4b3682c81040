#pragma once
// The find bar's command.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace run {
Task open_find(App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
