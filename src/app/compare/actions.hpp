#pragma once
// The compare page's work. Each waits for the compare page and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Compare page.
Task start_compare_job(App& app);

Task compare_swap(App& app);

Task open_test_terminals(App& app);

void insert_prompt_into_both(App& app);

}  // namespace brisklane::app
