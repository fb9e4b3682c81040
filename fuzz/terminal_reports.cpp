// Feeds arbitrary program output through the OSC scanner and every report
// reader, and arbitrary text through the ssh configuration reader.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "terminal/reports.hpp"
#include "terminal/ssh.hpp"
#include "terminal/status.hpp"

using namespace brisklane::terminal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  OscScanner scanner;
  std::vector<AgentStatus> list;
  // Split the input in two reads so that sequences crossing a boundary are covered.
  const std::size_t half = size / 2;
  for (const auto chunk : {bytes.substr(0, half), bytes.substr(half)}) {
    scanner.scan(chunk, [&](std::string_view payload) {
      if (const auto report = classify_osc_payload(payload, "box")) {
        if (const auto* status = std::get_if<StatusReport>(&*report)) {
          apply_agent_status(list, *status);
          (void)program_status_summary(list);
        }
      }
      (void)unescape_mark_text(payload);
      (void)normalize_reported_folder(payload);
    });
  }
  keep_finished_status(list);
  (void)read_ssh_hosts(bytes);
  return 0;
}
