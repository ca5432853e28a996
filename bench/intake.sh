#!/usr/bin/env bash
# Media intake benchmarks with the real ffprobe / ffmpeg on short clips made
# here, each next to its floor: the same tool runs started one after another
# by a plain shell loop in the same run.
#   probe:    duration + resolution probes and a single-frame thumbnail of 50
#             clips through the core; goal within 1.1x of the loop.
#   register: add_video_files of 200 clips (single thumbnails, the same
#             three runs per clip); goal within 1.1x of the loop.
#   batch:    add_video_files of 32 clips of 6 s at 640x360 with four-frame
#             thumbnails (four runs per clip), against the same runs started
#             one after another by the same code; goal at most 0.3x on 8 cores.
#   regenerate: the same 32 clips' four-frame thumbnails made again by one
#             regenerate_thumbnails batch, against regenerate_thumbnail sent
#             for one record after another (as a bulk regeneration did).
#   count:    count_unregistered_per_folder over 1,000 folders holding
#             100,000 files, against 100,000 records; goal under 1 s.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
clips=${INTAKE_BENCH_CLIPS:-50}
register_clips=${INTAKE_BENCH_REGISTER_CLIPS:-200}
runs=${INTAKE_BENCH_RUNS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clips" "$work/loop"
# One clip made, the rest copies: every run works on a file of its own.
ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25" -t 2 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$work/source.mp4"
for i in $(seq -w 1 "$register_clips"); do cp "$work/source.mp4" "$work/clips/clip$i.mp4"; done
mapfile -t all_clips < <(printf '%s\n' "$work"/clips/*.mp4)
probe_clips=("${all_clips[@]:0:$clips}")

graph='setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709,split=2[bgsrc][fgsrc];[bgsrc]scale=480:272:force_original_aspect_ratio=increase,crop=480:272,gblur=sigma=18[bg];[fgsrc]scale=480:272:force_original_aspect_ratio=decrease[fg];[bg][fg]overlay=(W-w)/2:(H-h)/2'
shell_loop() {
  for clip in "$@"; do
    ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$clip" >/dev/null
    ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$clip" >/dev/null
    ffmpeg -y -ss 0 -i "$clip" -vf "$graph" -c:v libwebp -lossless 0 -q:v 70 -frames:v 1 \
      "$work/loop/${clip##*/}.webp" 2>/dev/null
  done
}
# "wall cpu" seconds of a command; cpu counts the tools it ran, so it holds
# steady on a busy machine where wall time does not.
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null; } 2>&1 | awk '{ print $1, $2 + $3 }'
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# compare NAME GOAL LOOP_COMMAND -- CORE_COMMAND: rounds of the loop then the
# core, medians of each.
compare() {
  local name=$1 goal=$2
  shift 2
  local loop_cmd=() core_cmd=()
  while [[ $1 != -- ]]; do loop_cmd+=("$1"); shift; done
  shift
  core_cmd=("$@")
  local loop_wall=() loop_cpu=() core_wall=() core_cpu=() wall cpu
  for _ in $(seq "$runs"); do
    read -r wall cpu < <(measure "${loop_cmd[@]}")
    loop_wall+=("$wall"); loop_cpu+=("$cpu")
    read -r wall cpu < <(measure "${core_cmd[@]}")
    core_wall+=("$wall"); core_cpu+=("$cpu")
  done
  local lw cw lc cc
  lw=$(median "${loop_wall[@]}"); cw=$(median "${core_wall[@]}")
  lc=$(median "${loop_cpu[@]}"); cc=$(median "${core_cpu[@]}")
  printf '%s: core %.2f s (cpu %.2f s), shell loop %.2f s (cpu %.2f s); ratio %s wall, %s cpu (goal <= %s)\n' \
    "$name" "$cw" "$cc" "$lw" "$lc" "$(ratio "$cw" "$lw")" "$(ratio "$cc" "$lc")" "$goal"
}

# The batch: the core's own runs one clip after another, then the batch, in
# alternate rounds so that both see the same load.
batch_clips=${INTAKE_BENCH_BATCH_CLIPS:-32}
mkdir -p "$work/batch"
ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25" -t 6 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$work/batch-source.mp4"
for i in $(seq -w 1 "$batch_clips"); do cp "$work/batch-source.mp4" "$work/batch/clip$i.mp4"; done
batch=("$work"/batch/*.mp4)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
one_by_one=() together=()
for _ in $(seq "${INTAKE_BENCH_BATCH_RUNS:-3}"); do
  read -r wall _ < <(measure "$build_dir/intake_bench" probe-quad /usr/bin/ffmpeg "${batch[@]}")
  one_by_one+=("$wall")
  read -r wall _ < <(measure "$build_dir/intake_bench" register-quad /usr/bin/ffmpeg "${batch[@]}")
  together+=("$wall")
done
sequential=$(median "${one_by_one[@]}"); batched=$(median "${together[@]}")
printf 'add_video_files, %s clips 640x360 6 s, four-frame thumbnails: batch %.2f s, its runs one after another %.2f s; ratio %s (goal <= 0.3 on 8 cores; %s cores, load %s before, %s after)\n' \
  "$batch_clips" "$batched" "$sequential" "$(ratio "$batched" "$sequential")" "$(nproc)" "$load_before" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
read -r batched sequential < <("$build_dir/intake_bench" regenerate /usr/bin/ffmpeg "${batch[@]}")
printf 'bulk regeneration, %s clips, four-frame thumbnails: regenerate_thumbnails %.2f s, regenerate_thumbnail one record after another %.2f s; ratio %s (%s cores, load %s before, %s after)\n' \
  "$batch_clips" "$batched" "$sequential" "$(ratio "$batched" "$sequential")" "$(nproc)" "$load_before" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"

compare "probe + thumbnail, $clips clips" 1.1 shell_loop "${probe_clips[@]}" -- \
  "$build_dir/intake_bench" probe /usr/bin/ffmpeg "${probe_clips[@]}"
compare "add_video_files, $register_clips clips" 1.1 shell_loop "${all_clips[@]}" -- \
  "$build_dir/intake_bench" register /usr/bin/ffmpeg "${all_clips[@]}"
"$build_dir/intake_bench" count
