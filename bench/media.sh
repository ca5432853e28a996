#!/usr/bin/env bash
# Media server benchmark: streaming a 1 GiB file whole, and the latency of
# 5 MiB ranges at random places, next to nginx serving the same file from the
# same temporary folder in the same run. Loopback only; goal: at least 0.85x
# nginx's throughput.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
server_bin=$build_dir/media_server_bench
runs=${MEDIA_BENCH_RUNS:-5}
ranges=${MEDIA_BENCH_RANGES:-40}

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as an unprivileged user when started by root
server_pid=
nginx_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

file=$work/media.bin
size=$((1024 * 1024 * 1024))
range_bytes=$((5 * 1024 * 1024))
dd if=/dev/urandom of="$file" bs=1M count=1024 status=none
cat "$file" >/dev/null  # both servers read from the page cache

# The app's media server, headless; it stops when its stdin closes.
mkfifo "$work/stdin"
"$server_bin" <"$work/stdin" >"$work/base_url" &
server_pid=$!
exec 3>"$work/stdin"
for _ in $(seq 50); do [[ -s $work/base_url ]] && break; sleep 0.1; done
media_url="$(head -1 "$work/base_url")${file//\//%2F}"

# nginx on a free loopback port, everything under the temporary folder.
port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; root $work; }
}
EOF
nginx -e "$work/nginx/error.log" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
nginx_url="http://127.0.0.1:$port/media.bin"
for _ in $(seq 50); do curl -sf -o /dev/null -r 0-0 "$nginx_url" && break; sleep 0.1; done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
p95() { sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.95 + 0.5); if (i < 1) i = 1; print v[i] }'; }

# Bytes per second of one whole-file download.
download_speed() {
  curl -s -o /dev/null -w '%{speed_download} %{size_download}\n' "$1" |
    awk -v size="$size" '$2 != size { print "short download: " $2 > "/dev/stderr"; exit 1 } { print $1 }'
}

# Seconds per 5 MiB range, one connection, the same random offsets for both.
offsets=$(awk -v n="$ranges" -v max=$((size - range_bytes)) 'BEGIN { srand(7); for (i = 0; i < n; i++) printf "%d\n", int(rand() * max) }')
range_times() {
  local args=() first=1
  for offset in $offsets; do
    ((first)) || args+=(--next)
    first=0
    args+=(-s -o /dev/null -w '%{time_total}\n' -r "$offset-$((offset + range_bytes - 1))" "$1")
  done
  curl "${args[@]}"
}

# Alternating, so that other load on the machine weighs on both alike.
our_speeds=() their_speeds=()
for _ in $(seq "$runs"); do
  our_speeds+=("$(download_speed "$media_url")")
  their_speeds+=("$(download_speed "$nginx_url")")
done
ours=$(printf '%s\n' "${our_speeds[@]}" | median)
theirs=$(printf '%s\n' "${their_speeds[@]}" | median)
our_ranges=$(range_times "$media_url")
their_ranges=$(range_times "$nginx_url")

awk -v ours="$ours" -v theirs="$theirs" -v runs="$runs" \
    -v om="$(median <<<"$our_ranges")" -v op="$(p95 <<<"$our_ranges")" \
    -v tm="$(median <<<"$their_ranges")" -v tp="$(p95 <<<"$their_ranges")" -v n="$ranges" 'BEGIN {
  printf "1 GiB whole file (median of %d): media server %.0f MiB/s, nginx %.0f MiB/s, ratio %.2f (goal >= 0.85)\n",
         runs, ours / 1048576, theirs / 1048576, ours / theirs
  printf "5 MiB range (%d requests): media server median %.2f ms, p95 %.2f ms; nginx median %.2f ms, p95 %.2f ms\n",
         n, om * 1000, op * 1000, tm * 1000, tp * 1000
}'
