#!/bin/sh
# A build that passes its limit is ended whole: the host cc that quillon
# started (in a process group of its own) does not outlive it. The cc here
# is a stand-in first on PATH that notes its process id and sleeps, since
# the real one cannot be made to hang.
# usage: check_build_limit.sh ECPP_E2E PROGRAM
e2e=$1
program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
cat > "$dir/bin/cc" <<STANDIN
#!/bin/sh
echo \$\$ >> "$dir/cc.pids"
exec sleep 120
STANDIN
chmod +x "$dir/bin/cc"
out=$(PATH="$dir/bin:$PATH" "$e2e" --build-limit 3 "$program")
echo "$out"
fail=0
printf '%s\n' "$out" | grep -q "quillon build timed out" || { echo "missing: the build's time-out"; fail=1; }
[ -s "$dir/cc.pids" ] || { echo "the stand-in cc never ran"; fail=1; }
sleep 1
for pid in $(cat "$dir/cc.pids" 2>/dev/null); do
  # A zombie no one has reaped yet has ended.
  state=$(ps -o stat= -p "$pid" 2>/dev/null)
  case "$state" in
    ""|Z*) ;;
    *) echo "cc $pid still runs ($state)"; kill -9 "$pid"; fail=1 ;;
  esac
done
exit $fail
