#!/usr/bin/env bash
# Installs what the build and the tests need, once: Debian packages that are
# missing, then the interface's npm packages when its lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config git curl ca-certificates
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libsqlitecpp-dev libsodium-dev
  libxlsxwriter-dev libzip-dev libpugixml-dev libcli11-dev libspdlog-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth x11-utils
  chromium fonts-noto-cjk fonts-noto-color-emoji fonts-droid-fallback libreoffice-calc-nogui poppler-utils
  nodejs npm
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from elsewhere than Debian (a newer npm is fine).
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]+"${tmp[@]}"}")
fi
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for part in frontend e2e; do
  stamp=$part/node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s $part/package-lock.json "$stamp"; then
    (cd $part && npm ci --no-audit --no-fund)
    cp $part/package-lock.json "$stamp"
  fi
done
