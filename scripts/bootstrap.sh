#!/usr/bin/env bash
# Installs every Debian and npm package that building, running and testing
# Reelkeep needs. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  libsqlite3-dev sqlite3 nlohmann-json3-dev libfmt-dev libzip-dev libminizip-dev zlib1g-dev libtag1-dev libicu-dev
  libbrotli-dev brotli libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libwebp-dev
  libgtest-dev libgmock-dev
  ffmpeg gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  xvfb xauth dbus-x11 webkit2gtk-driver fonts-noto-cjk
  nginx-light curl zip unzip
)
# Node.js comes with the machine image; Debian's own is taken only where none is.
command -v npm >/dev/null 2>&1 || debian_packages+=(nodejs npm)

missing=()
for package in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  echo "bootstrap: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

# npm packages of the page and of the end-to-end tests, exactly as locked.
for dir in ui tests/e2e; do
  [[ -f $dir/package-lock.json ]] || continue
  stamp=$dir/node_modules/.package-lock.json
  if [[ ! -f $stamp || $dir/package-lock.json -nt $stamp ]]; then
    echo "bootstrap: npm ci in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
