#pragma once

// Programs in a terminal (coding agents, typically) report their own status with
// the private sequence OSC 7501. Everything here is bounded: a report is at most
// one OSC payload, the fields have size limits and the list at most 64 entries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisklane::terminal {

// In order of urgency, lowest first.
enum class StatusState : std::uint8_t { Idle = 0, Working = 1, Done = 2, Error = 3, Blocked = 4 };

enum class BlockedKind : std::uint8_t { Permission = 0, Question = 1, Auth = 2 };

struct AgentStatus {
  std::string id;
  std::optional<std::string> app;
  std::optional<std::string> title;
  std::optional<std::string> message;
  std::optional<std::uint8_t> progress;
  std::optional<BlockedKind> blocked_kind;
  StatusState state = StatusState::Idle;

  bool operator==(const AgentStatus&) const = default;
};

struct StatusQuery {
  bool operator==(const StatusQuery&) const = default;
};
struct StatusClear {
  std::optional<std::string> id;
  bool operator==(const StatusClear&) const = default;
};
struct StatusUpdate {
  AgentStatus status;
  bool operator==(const StatusUpdate&) const = default;
};
using StatusReport = std::variant<StatusQuery, StatusClear, StatusUpdate>;

inline constexpr std::size_t kMaxStatusEntries = 64;
inline constexpr std::size_t kMaxStatusPayload = 4096;
inline constexpr std::size_t kMaxStatusIdBytes = 128;
inline constexpr std::size_t kMaxStatusIdSegments = 8;
inline constexpr std::size_t kMaxStatusIdSegmentBytes = 32;
inline constexpr std::size_t kMaxStatusAppBytes = 32;
inline constexpr std::size_t kStatusTitleChars = 256;
inline constexpr std::size_t kStatusTitleBytes = 192;
inline constexpr std::size_t kStatusMessageChars = 2732;
inline constexpr std::size_t kStatusMessageBytes = 2048;

// The answer to a query is the query itself: ESC ] 7501;? ESC backslash.
inline constexpr std::string_view kStatusQueryReply = "\x1b]7501;?\x1b\\";

// One OSC payload (without ESC ] and the terminator); nothing when it is not a
// valid status report.
std::optional<StatusReport> parse_agent_status(std::string_view payload);

struct StatusField {
  enum class Kind : std::uint8_t { Absent, Text, Invalid };
  Kind kind = Kind::Absent;
  std::string text;
};
// A base64 field value decoded to display text, with the character limit of the
// encoded value and the byte limit of the decoded text.
StatusField decode_status_field(std::string_view value, std::size_t char_limit,
                                std::size_t byte_limit);

// Applies a Clear or an Update; answers whether the list changed. A query never
// changes it.
bool apply_agent_status(std::vector<AgentStatus>& list, const StatusReport& report);

// A new prompt: only finished entries (Done, Error) stay.
bool keep_finished_status(std::vector<AgentStatus>& list);

// The user has seen the pane: finished entries go.
bool remove_finished_status(std::vector<AgentStatus>& list);

// The most urgent entry, the latest among equals, with its app inherited from
// the nearest ancestor id that names one.
std::optional<AgentStatus> program_status_summary(const std::vector<AgentStatus>& list);

}  // namespace brisklane::terminal
