#!/usr/bin/env bash
# scripts/with-test-session: the command runs with a working keyring bus, its exit status comes
# back, and neither the session folder nor the keyring daemon is left behind.
set -uo pipefail
script="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

bash "$script" bash -c '
  echo "folder=$QUORREL_TEST_SESSION"
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk "/uint32/ {print \"keyring=\" \$2}"
  exit 7' >"$out" 2>/dev/null
status=$?
folder=$(sed -n 's/^folder=//p' "$out")
keyring=$(sed -n 's/^keyring=//p' "$out")

fail=0
[ "$status" -eq 7 ] || { echo "exit status $status, expected 7"; fail=1; }
[ -n "$folder" ] || { echo "no session folder reported"; fail=1; }
[ -n "$folder" ] && [ -e "$folder" ] && { echo "session folder $folder left behind"; fail=1; }
[ -n "$keyring" ] || { echo "no keyring daemon on the session bus"; fail=1; }
if [ -n "$keyring" ]; then
  # The daemon may take a moment to go; a zombie no longer runs.
  for _ in $(seq 50); do
    state=$(ps -o stat= -p "$keyring" 2>/dev/null | tr -d ' ')
    [ -z "$state" ] || [ "${state#Z}" != "$state" ] && break
    sleep 0.1
  done
  state=$(ps -o stat= -p "$keyring" 2>/dev/null | tr -d ' ')
  if [ -n "$state" ] && [ "${state#Z}" = "$state" ]; then echo "keyring daemon $keyring still running"; fail=1; fi
fi
[ "$fail" -eq 0 ] && echo "with-test-session cleans up"
exit "$fail"
