#!/usr/bin/env bash
# Library exchange benchmark: export and import of a library of 100,000
# records with 10,000 thumbnails (about 30 KB each), next to zip -r and unzip
# of the same files in the same run. Goals: at least 0.8x their speed; peak
# memory of the import below 2x the manifest's size.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
bench=$build_dir/exchange_bench
invoke=$build_dir/rk-invoke
runs=${EXCHANGE_BENCH_RUNS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" generate "$work/source"
archive=$work/library.zip

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { "$bench" measure "$@" | awk '{ print $1 }'; }

# Alternating runs, so that other load on the machine weighs on both alike.
export_times=() zip_times=() import_times=() unzip_times=() import_rss=()
for run in $(seq "$runs"); do
  export_times+=("$(seconds "$invoke" --data-dir "$work/source" export_library \
    "{\"outputPath\":\"$archive\",\"includeThumbnails\":true}")")
  # zip -r of the same files: the manifest as a file beside the two folders.
  [[ -f $work/source/rkp_export.json ]] || unzip -p "$archive" rkp_export.json >"$work/source/rkp_export.json"
  rm -f "$work/reference.zip"
  zip_times+=("$(cd "$work/source" && seconds zip -r -q "$work/reference.zip" rkp_export.json thumbnails card_thumbnails)")

  rm -rf "$work/target" "$work/unzipped"
  read -r took rss < <("$bench" measure "$invoke" --data-dir "$work/target" import_library \
    "{\"inputPath\":\"$archive\",\"pathMappings\":[]}")
  import_times+=("$took")
  import_rss+=("$rss")
  unzip_times+=("$(seconds unzip -q "$archive" -d "$work/unzipped")")
done
rm -rf "$work/idle"
read -r _ idle_rss < <("$bench" measure "$invoke" --data-dir "$work/idle" get_videos '{}')

manifest=$(stat -c %s "$work/source/rkp_export.json")
awk -v e="$(printf '%s\n' "${export_times[@]}" | median)" -v z="$(printf '%s\n' "${zip_times[@]}" | median)" \
    -v i="$(printf '%s\n' "${import_times[@]}" | median)" -v u="$(printf '%s\n' "${unzip_times[@]}" | median)" \
    -v rss="$(printf '%s\n' "${import_rss[@]}" | median)" -v idle="$idle_rss" -v manifest="$manifest" \
    -v archive="$(stat -c %s "$archive")" -v runs="$runs" 'BEGIN {
  printf "archive %.0f MiB, manifest %.1f MiB (median of %d runs)\n", archive / 1048576, manifest / 1048576, runs
  printf "export %.2f s, zip -r %.2f s: speed ratio %.2f (goal >= 0.80)\n", e, z, z / e
  printf "import %.2f s, unzip %.2f s: speed ratio %.2f (goal >= 0.80)\n", i, u, u / i
  printf "import peak memory %.1f MiB (%.1f MiB over an idle run): %.2fx the manifest (goal < 2.00)\n",
         rss / 1024, (rss - idle) / 1024, rss * 1024 / manifest
}'
