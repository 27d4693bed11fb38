#!/usr/bin/env bash
# The real window end to end: the application under Xvfb, driven through
# WebKitGTK's WebDriver, inside a private D-Bus session with an unlocked
# gnome-keyring-daemon (service keys are stored for the recording road).
# Screenshots go to build/window-e2e/.
set -uo pipefail
cd "$(dirname "$0")/../.."
for tool in xvfb-run WebKitWebDriver node dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "window: $tool is missing (scripts/setup installs it)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cat >"$TMP/inner.sh" <<'INNER'
set -uo pipefail
export HOME="$WINDOW_TMP/home" XDG_RUNTIME_DIR="$WINDOW_TMP/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'lumarro-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The credential store writes to the default collection: make sure the alias exists.
timeout 20 gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.SetAlias default /org/freedesktop/secrets/collection/login >/dev/null 2>&1
xvfb-run -a node tests/window/window_e2e.mjs build/lumarro build/window-e2e
status=$?
daemon_pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets 2>/dev/null |
  sed -E 's/[^0-9]*([0-9]+).*/\1/')
if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null; fi
exit $status
INNER
out="$TMP/out"
WINDOW_TMP="$TMP" timeout 420 dbus-run-session -- bash "$TMP/inner.sh" 2>&1 | grep -v 'Failed to set fd limit' | tee "$out"
if ! grep -qE '^[0-9]+ passed, [0-9]+ failed' "$out"; then
  echo "window: the end-to-end run ended without a result"
  echo "0 passed, 1 failed"
fi
