#!/usr/bin/env bash
# Runs the credential-store tests (ctest label "keyring") against a real
# Secret Service: a private D-Bus session with gnome-keyring-daemon unlocked
# for a temporary home, with its default collection in place. Prints
# "N passed, N failed" as its last line. Its time limits are hang guards that
# follow the machine (scripts/slowdown.sh).
set -uo pipefail
cd "$(dirname "$0")/../.."
. scripts/slowdown.sh

if [ ! -x build/tests/keyring/lumarro_keyring_tests ]; then
  bash scripts/build >/dev/null 2>&1 || { echo "keyring: build failed"; echo "0 passed, 1 failed"; exit 1; }
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p build/test-logs
LOG=build/test-logs/keyring-ctest.log

cat >"$TMP/inner.sh" <<'INNER'
set -uo pipefail
export HOME="$KEYRING_TMP/home" XDG_DATA_HOME="$KEYRING_TMP/home/.local/share"
export XDG_CONFIG_HOME="$KEYRING_TMP/home/.config" XDG_CACHE_HOME="$KEYRING_TMP/home/.cache"
export XDG_RUNTIME_DIR="$KEYRING_TMP/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

# Starts the daemon and creates (or unlocks) the "login" collection.
printf 'lumarro-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null

# The store writes to the default collection: make sure the alias exists.
probe() {
  printf 'probe' | timeout "$(hang_guard 20)" secret-tool store --label='lumarro probe' lumarro-probe 1 >/dev/null 2>&1 &&
    [ "$(timeout "$(hang_guard 20)" secret-tool lookup lumarro-probe 1 2>/dev/null)" = probe ]
}
if ! probe; then
  timeout "$(hang_guard 20)" gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.SetAlias default /org/freedesktop/secrets/collection/login >/dev/null
  probe || { echo "keyring: no usable default collection"; exit 3; }
fi
timeout "$(hang_guard 20)" secret-tool clear lumarro-probe 1 >/dev/null 2>&1

daemon_pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets 2>/dev/null |
  sed -E 's/[^0-9]*([0-9]+).*/\1/')

# ctest's limit per test is fixed when it starts: twenty minutes leave room for load that comes later (the slowest
# test takes about a minute beside the rest of the run), and is only a guard against a test that hangs.
LUMARRO_TEST_KEYRING=1 ctest --test-dir build -L keyring -j1 --output-on-failure --timeout "$(hang_guard 1200)"
status=$?
if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null; fi
exit $status
INNER

# The whole session's guard leaves room for one test that hangs until its own.
KEYRING_TMP="$TMP" hang_guarded 2400 dbus-run-session -- bash "$TMP/inner.sh" 2>&1 |
  grep -v 'Failed to set fd limit' | tee "$LOG"

line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$LOG" | tail -1)
if [ -z "$line" ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
# Inside this session nothing may be skipped: a skipped test counts as failed.
skipped=$(grep -cE '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$LOG")
failed=$((failed + skipped))
echo "$((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
