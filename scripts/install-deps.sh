#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Tessaro needs.
# Uses sudo only when not running as root; installs nothing already present.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # the fingerprint of a block definition (xxHash) and the index of a library (SQLite)
  libxxhash-dev libsqlite3-dev clang-14 libfuzzer-14-dev libclang-rt-14-dev
  # the window program: Qt 6 Widgets, its X11 platform plugin, Qt's own translations
  # and a Japanese font so the window texts show as glyphs
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev libxcb1-dev fonts-ipafont-gothic
  # the window tests and screenshots: a virtual X server, key presses and captures
  xvfb xauth xdotool imagemagick x11-utils
  # the catalogue page's browser test: headless Chromium driven through Selenium
  chromium chromium-driver python3-selenium
  # the catalogue test that shows an unchanged library is catalogued without opening a drawing
  strace
  # the Debian package and its checks
  lintian desktop-file-utils appstream)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
