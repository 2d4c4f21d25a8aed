# A private X server (Xvfb) for a test script, sourced. Sets `work` (a temporary folder, removed
# at exit), `display` and `xvfb_pid`; exits with $skip when no server starts. `name` prefixes its
# messages. With `xvfb_keep` set the server outlives its clients (for several runs in a row).
work=$(mktemp -d "${TMPDIR:-/tmp}/gw-x.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A cookie of our own, so that only this test's processes can talk to the server.
auth=()
if command -v xauth >/dev/null; then
  export XAUTHORITY=$work/Xauthority
  : >"$XAUTHORITY"
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  auth=(-auth "$XAUTHORITY")
fi

# A free display: several tests start servers at once, so start from a number of our own and
# move on when the server finds the display taken. -displayfd writes the number once the server
# accepts clients, which is the moment to start the game; -terminate ends the server with its
# last client, should this script be killed before its trap runs.
display=
lifetime=(-terminate)
[ -n "${xvfb_keep:-}" ] && lifetime=(-noreset)
first=$((100 + $$ % 800))
for n in $(seq "$first" $((first + 30))); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  if [ ${#auth[@]} -gt 0 ]; then
    xauth -q -f "$XAUTHORITY" add ":$n" . "$cookie" || auth=()
  fi
  : >"$work/ready"
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp "${lifetime[@]}" "${auth[@]}" -displayfd 3 \
    3>"$work/ready" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$work/ready" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$work/ready" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=:$n
    break
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
if [ -z "$display" ]; then
  echo "$name: SKIP: Xvfb would not start; its last words:"
  cat "$work/xvfb.log"
  exit $skip
fi
echo "$name: Xvfb on display $display (pid $xvfb_pid)"
