#!/usr/bin/env bash
# The real window end to end: the application under Xvfb, driven through
# WebKitGTK's WebDriver, inside a private D-Bus session with an unlocked
# gnome-keyring-daemon (service keys are stored for the recording road).
# Each area has its own file tests/window/<area>_e2e.mjs, run in turn with
# a fresh application; `window.sh <area>` runs one. Screenshots go to
# build/window-e2e/.
#
# WINDOW_JOBS=N (default 1) runs the files in N groups side by side, each
# group with its own display, D-Bus session and keyring. The groups are
# balanced by the seconds each file took in the last full run
# (build/test-logs/window.log), longest first; a file not timed there
# counts as the longest. Each group's output is printed when it ends.
set -uo pipefail
cd "$(dirname "$0")/../.."
# The time limits here and in the window tests are hang guards that follow
# the machine (scripts/slowdown.sh).
. scripts/slowdown.sh
for tool in xvfb-run WebKitWebDriver node dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "window: $tool is missing (scripts/setup installs it)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# Runs one test file and ends its output with "# <file> took N s, P s of processor time". The processor time is that
# of every process the file started, also those that outlive their parent (the web and network processes once the
# WebDriver ends the application): the counter is a child subreaper, so such a process is handed to it and reaped,
# and counted, there (they usually end within a second; it waits 15 s at most). Without Python the line gives the
# wall time alone.
# The system's own Python first: a version manager's shim takes seconds to start.
WINDOW_PYTHON=$(command -v /usr/bin/python3 python3 | head -1)
cat >"$TMP/counted.py" <<'COUNTED'
import ctypes, os, resource, sys, time

label, command = sys.argv[1], sys.argv[2:]
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
started = time.monotonic()
pid = os.fork()
if pid == 0:
    try:
        os.execvp(command[0], command)
    finally:
        os._exit(127)
_, status = os.waitpid(pid, 0)
took = time.monotonic() - started
end = time.monotonic() + 15
while time.monotonic() < end:
    try:
        if os.waitpid(-1, os.WNOHANG)[0] == 0:
            time.sleep(0.05)
    except ChildProcessError:
        break
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"# {label} took {round(took)} s, {round(used.ru_utime + used.ru_stime)} s of processor time", flush=True)
code = os.waitstatus_to_exitcode(status)
sys.exit(code if code >= 0 else 128 - code)
COUNTED
cat >"$TMP/inner.sh" <<'INNER'
set -uo pipefail
export HOME="$WINDOW_TMP/home" XDG_RUNTIME_DIR="$WINDOW_TMP/run"
# The keyrings live in this run's own folders, never in a data folder the environment may name.
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'lumarro-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The credential store writes to the default collection. The daemon may still be making the "login"
# collection when it returns (on a busy machine, a while): point the alias at it and probe until a
# stored secret reads back.
probe() {
  printf 'probe' | timeout "$(hang_guard 20)" secret-tool store --label='lumarro probe' lumarro-probe 1 >/dev/null 2>&1 &&
    [ "$(timeout "$(hang_guard 20)" secret-tool lookup lumarro-probe 1 2>/dev/null)" = probe ]
}
for _ in $(seq 1 30); do
  timeout "$(hang_guard 20)" gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.SetAlias default /org/freedesktop/secrets/collection/login >/dev/null 2>&1
  if probe; then break; fi
  sleep 1
done
probe || echo "window: the keyring has no usable default collection; tests that store keys will fail"
timeout "$(hang_guard 20)" secret-tool clear lumarro-probe 1 >/dev/null 2>&1
status=0
for file in $WINDOW_FILES; do
  # Every file starts without saved keys: a key one file saves would otherwise choose the services of the files
  # after it in the group (such as a vision model it has no loopback fake for).
  timeout "$(hang_guard 20)" secret-tool clear xdg:schema com.lumarro.app >/dev/null 2>&1
  echo "# $file"
  # Each file has a hang guard of its own, forty minutes on a quiet machine (the longest took about 13 minutes on
  # two cores shared with a second full run, and more than 20 beside other work that loaded eight cores six times
  # over), so the group's whole time may grow with its files on a slow machine; it moves later when the machine
  # gets busier while the file runs.
  # What the file's X server says goes to a log of its own, shown when the file fails (an application that
  # "could not open the display" then says whether the server had ended, and why).
  xlog="$WINDOW_TMP/xvfb.log"
  : >"$xlog"
  passed=1
  if [ -n "$WINDOW_PYTHON" ]; then
    "$WINDOW_PYTHON" "$WINDOW_COUNTED" "$file" bash -c 'hang_guarded "$@"' _ 2400 \
      xvfb-run -a -n "$WINDOW_DISPLAY" -e "$xlog" node "$file" build/lumarro build/window-e2e || passed=0
  else
    started=$SECONDS
    hang_guarded 2400 xvfb-run -a -n "$WINDOW_DISPLAY" -e "$xlog" node "$file" build/lumarro build/window-e2e ||
      passed=0
    echo "# $file took $((SECONDS - started)) s"
  fi
  if [ "$passed" = 0 ]; then
    status=1
    grep -av 'Could not resolve keysym' "$xlog" | tail -n 8 | sed 's/^/# the X server said: /'
  fi
done
daemon_pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets 2>/dev/null |
  sed -E 's/[^0-9]*([0-9]+).*/\1/')
if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null; fi
exit $status
INNER
if [ $# -gt 0 ]; then
  # An area's name, or the path of one test file.
  case $1 in
    *.mjs) WINDOW_FILES=$1 ;;
    *) WINDOW_FILES="tests/window/$1_e2e.mjs" ;;
  esac
else
  WINDOW_FILES=$(ls tests/window/*_e2e.mjs)
fi
JOBS=${WINDOW_JOBS:-1}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || JOBS=1

# Where a run of every file notes the seconds each took, for the next run's groups.
TIMES=build/test-logs/window-times

# Splits the files into $JOBS groups, one line each: the longest file goes to the group with the least time so far.
# A file's time is the one noted by the last run of every file; without one, its length in lines stands for it.
groups_of() {
  for file in $WINDOW_FILES; do
    took=$( { [ -f "$TIMES" ] && grep -aE "^# $file took [0-9]+ s" "$TIMES" | tail -1 | sed -E 's/.* took ([0-9]+) s.*/\1/'; } || true)
    echo "${took:-$(wc -l <"$file")} $file"
  done | sort -rn | awk -v n="$JOBS" '
    { best = 1; for (g = 2; g <= n; g++) if (load[g] < load[best]) best = g
      load[best] += $1; files[best] = files[best] " " $2 }
    END { for (g = 1; g <= n; g++) if (files[g] != "") print files[g] }'
}

# Runs one group of files in its own private session, its output kept in $2 (and shown as it comes with `live`);
# its displays are looked for from number $4 up.
run_group() {
  local files=$1 out=$2 mode=$3 display=$4 dir
  dir=$(mktemp -d -p "$TMP")
  # The session bus starts with the run's own home and folders, so that a keyring daemon it starts on
  # demand keeps its keyrings and control socket there too, never in the user's own.
  mkdir -p "$dir/home/.local/share" "$dir/home/.config" "$dir/home/.cache" "$dir/run"
  chmod 700 "$dir/run"
  # The group's guard leaves room for every file's own, and for the session's start.
  local count
  count=$(wc -w <<<"$files")
  WINDOW_FILES="$files" WINDOW_TMP="$dir" WINDOW_DISPLAY="$display" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
    WINDOW_PYTHON="$WINDOW_PYTHON" WINDOW_COUNTED="$TMP/counted.py" \
    XDG_DATA_HOME="$dir/home/.local/share" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" \
    hang_guarded $((2400 * count + 600)) dbus-run-session -- bash "$TMP/inner.sh" 2>&1 | grep -v 'Failed to set fd limit' |
    if [ "$mode" = live ]; then tee "$out"; else cat >"$out"; fi
}

out="$TMP/out"
if [ "$JOBS" -le 1 ]; then
  run_group "$WINDOW_FILES" "$out" live 99
else
  # Groups start their displays apart, so that two starting at once do not pick the same free number.
  n=0
  while read -r files; do
    n=$((n + 1))
    (run_group "$files" "$TMP/group$n" quiet $((99 + 20 * n)); flock "$TMP/print" cat "$TMP/group$n") &
  done < <(groups_of)
  wait
  cat "$TMP"/group[1-9]* >"$out"
fi
if [ $# -eq 0 ]; then
  mkdir -p "$(dirname "$TIMES")"
  grep -aE '^# .* took [0-9]+ s' "$out" >"$TIMES"
fi
# One summary line for all files; a file that ended without its own line counts as one failure.
files=$(wc -w <<<"$WINDOW_FILES")
summaries=$(grep -cE '^[0-9]+ passed, [0-9]+ failed' "$out")
passed=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$out" | awk '{s += $1} END {print s + 0}')
failed=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$out" | awk '{s += $3} END {print s + 0}')
if [ "$summaries" -lt "$files" ]; then
  echo "window: $((files - summaries)) of $files files ended without a result"
  failed=$((failed + files - summaries))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
