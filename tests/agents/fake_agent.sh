#!/bin/sh
# A stand-in for a coding agent's command-line tool, installed by tests under
# the names claude and codex. Driven by environment variables:
#   FAKE_AGENT_PROBE_LOG  each --version run appends its pid and program path here
#   FAKE_AGENT_VERSION    --version: ok (default), hang, silent, binary, fail, flood
#   FAKE_AGENT_LOG        a run logs its arguments, folder and input lines here
#   FAKE_AGENT_REPORTS    printed (printf %b) after the banner: status reports, bells
#   FAKE_AGENT_EXIT       the exit code once the input line "quit" arrives (0)
#   FAKE_AGENT_EXIT_NOW   exit at once with this code, after the banner

if [ "$1" = "--version" ]; then
  [ -n "$FAKE_AGENT_PROBE_LOG" ] && echo "$$ $0" >>"$FAKE_AGENT_PROBE_LOG"
  case "${FAKE_AGENT_VERSION:-ok}" in
    ok) printf '\r\n   \r\n fake-agent 1.2.3 (test) \r\n' ;;
    hang) exec sleep 1000 ;;
    silent) ;;
    binary) printf '\377\376\n' ;;
    fail) echo "fake-agent 9.9.9"; exit 2 ;;
    flood) exec yes "fake-agent flood line" ;;
  esac
  exit 0
fi

if [ -n "$FAKE_AGENT_LOG" ]; then
  {
    echo "argc=$#"
    for a in "$@"; do echo "arg=$a"; done
    echo "cwd=$(pwd)"
  } >>"$FAKE_AGENT_LOG"
fi
echo "fake agent ready"
[ -n "$FAKE_AGENT_REPORTS" ] && printf '%b' "$FAKE_AGENT_REPORTS"
[ -n "$FAKE_AGENT_EXIT_NOW" ] && exit "$FAKE_AGENT_EXIT_NOW"
while IFS= read -r line; do
  [ -n "$FAKE_AGENT_LOG" ] && echo "input=$line" >>"$FAKE_AGENT_LOG"
  [ "$line" = "quit" ] && exit "${FAKE_AGENT_EXIT:-0}"
done
exit "${FAKE_AGENT_EXIT:-0}"
