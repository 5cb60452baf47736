#!/usr/bin/env bash
# Configures and builds the libFuzzer targets with clang++-14 in a build
# folder of their own (default build-fuzz, or $TESSARO_FUZZ_BUILD), then
# writes the seed corpora there: seeds/<target>/ from the fixture writer.
# Builds the targets named as arguments, or every target. Used by smoke.sh
# and long-run.sh; exits 3 when clang++-14 is absent.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TESSARO_FUZZ_BUILD:-build-fuzz}
if ! command -v clang++-14 >/dev/null; then
  echo "fuzz: clang++-14 not found, fuzz targets not built (install clang-14 libfuzzer-14-dev libclang-rt-14-dev)" >&2
  exit 3
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Extra configure arguments, split on blanks, e.g. TESSARO_FUZZ_CMAKE_ARGS=-DTESSARO_BUILD_TESTS=OFF.
read -r -a extra <<<"${TESSARO_FUZZ_CMAKE_ARGS:-}"
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON "${extra[@]}" >/dev/null
targets=${*:-$(sed -n 's/^fuzz_\([a-z]*\)\.cpp$/\1/p' <(ls fuzz))}
build_targets=()
for t in $targets; do
  if [ "$t" = settings ] && [ ! -e app/settings_file.h ]; then continue; fi
  build_targets+=("fuzz_$t")
done
seeds_target=()
[ -d "$build/fuzz/CMakeFiles/fuzz_seeds.dir" ] && seeds_target=(fuzz_seeds)
cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}" "${seeds_target[@]}"

rm -rf "$build/seeds"
mkdir -p "$build/seeds"
if [ ${#seeds_target[@]} -gt 0 ]; then
  "$build/fuzz/fuzz_seeds" "$build/seeds"
fi
for t in "${build_targets[@]}"; do mkdir -p "$build/seeds/${t#fuzz_}"; done
echo "${build_targets[@]#fuzz_}" >"$build/fuzz-targets.txt"
