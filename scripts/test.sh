#!/usr/bin/env bash
# Builds Tessaro twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite in both builds;
# then the Debian package's test, a short fuzz run, and the Windows
# cross-build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The catalogue page's browser test is one of them; it is registered only
# when Chromium, its driver and Selenium are installed.
# (The list is taken whole first: with pipefail, grep -q leaving early would
# fail the pipe whenever ctest is still writing.)
registered=$(ctest --test-dir build -N -R '^catalogue_page$')
if [[ "$registered" != *"catalogue_page"* ]]; then
  echo "test.sh: the catalogue page's browser test needs chromium, chromium-driver and python3-selenium" \
       "(scripts/install-deps.sh)" >&2
  exit 1
fi

cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The Debian package built, checked (lintian, desktop-file-validate,
# appstreamcli) and tried from a scratch root.
scripts/test-package.sh

# A bounded fuzz run of every fuzz target (about 60 s each) when clang is there.
fuzz/smoke.sh

# The core, tessaro-cli.exe and the unit tests cross-built for Windows and
# run under Wine.
scripts/test-windows.sh
