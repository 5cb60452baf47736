#!/usr/bin/env bash
# Cross-builds the core, tessaro-cli.exe and the unit tests for 64-bit
# Windows with MinGW-w64 into build-win64/, and runs every test program under
# Wine (headless: console programs need no display). Installs what it needs
# with apt-get first. Exit status 0 only when every test program passed.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-win64
start=$(date +%s)

packages=(g++-mingw-w64-x86-64-posix mingw-w64 googletest wine64 wine cmake ninja-build libcli11-dev nlohmann-json3-dev
  libxxhash-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -G Ninja -S "$root" -B "$build" --toolchain "$root/cmake/toolchain-mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_WINDOWS=OFF -DTESSARO_BUILD_BENCH=OFF
cmake --build "$build" -j2

wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=$(command -v wine64 || command -v wine)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[[ -d $WINEPREFIX ]] || "$wine64" wineboot -i >/dev/null 2>&1
wineserver=$(dirname "$wine64")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo true)
"$wineserver" -p || true  # one server for all the test programs (already up after a wineboot)

# The real drawings stay beside the project; the tests read them from there.
export TESSARO_REAL_DIR=${TESSARO_REAL_DIR:-$(cd "$root/.." && pwd)/shared/real}

failed=()
for exe in "$build"/tests/test_*.exe; do
  name=$(basename "$exe")
  echo "== $name"
  if ! (cd "$build/tests" && timeout 900 "$wine64" "$exe" --gtest_brief=1); then
    failed+=("$name")
  fi
done
# --svg over the real drawings writes the names the Linux build writes, into
# a Japanese folder, read back by the shell (not by the program's own
# conversion). Windows lists folders in the file system's order, so the
# drawings' positions in the run (the number after the drawing's name) are
# left out of the comparison.
if [[ -d $TESSARO_REAL_DIR ]]; then
  echo "== --svg names over $TESSARO_REAL_DIR"
  linux_cli=$root/build/cli/tessaro-cli
  if [[ ! -x $linux_cli ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" -j2 --target tessaro-cli
  fi
  pictures=$(mktemp -d)
  (cd "$TESSARO_REAL_DIR" && "$linux_cli" -r --svg "$pictures/linux" . >/dev/null) || failed+=("--svg (Linux)")
  (cd "$TESSARO_REAL_DIR" && "$wine64" "$build/cli/tessaro-cli.exe" -r --svg "Z:${pictures//\//\\}\\ウィン\\図" . \
    >/dev/null) || failed+=("--svg (Windows)")
  no_position() { sed 's/\.\(jw[ws]\)_[0-9]\{4\}_/.\1_/I' | LC_ALL=C sort; }
  if ! diff -q <(ls "$pictures/linux" | no_position) <(ls "$pictures/ウィン/図" | no_position) >/dev/null ||
    (($(ls "$pictures/linux" | wc -l) == 0)); then
    echo "test-windows: --svg names differ from Linux's:"
    diff <(ls "$pictures/linux" | no_position) <(ls "$pictures/ウィン/図" | no_position) | head -20 || true
    failed+=("--svg names")
  else
    echo "test-windows: --svg wrote the $(ls "$pictures/linux" | wc -l) names of Linux"
  fi
  rm -rf "$pictures"
fi
"$wineserver" -k || true

echo "test-windows: $(($(date +%s) - start)) s"
if ((${#failed[@]} > 0)); then
  echo "test-windows: failed: ${failed[*]}"
  exit 1
fi
echo "test-windows: every test program passed"
