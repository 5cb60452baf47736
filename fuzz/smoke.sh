#!/usr/bin/env bash
# A bounded fuzz run of every target (TESSARO_FUZZ_SECONDS each, default 60)
# with the sanitizers, from the fixture writer's seeds, the regression inputs
# and, for the JWS target, the real drawings beside the project. A crash, a
# leak, an allocation above 256 MiB, more than 2 GiB resident or one input
# taking more than 5 s fails the run. (A drawing within the readers' bounds
# may hold 100 MB, half a gigabyte under the sanitizers, and the fuzzing
# process keeps what they hold back of the inputs before it: at 1 GiB a run
# failed on such a drawing after a minute.) Without clang++-14 it says so and
# exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${TESSARO_FUZZ_SECONDS:-60}
build=${TESSARO_FUZZ_BUILD:-build-fuzz}
export TESSARO_FUZZ_BUILD=$build
status=0
fuzz/build-fuzzers.sh || status=$?
if [ "$status" -eq 3 ]; then
  echo "fuzz smoke run skipped: clang++-14 is not installed"
  exit 0
fi
[ "$status" -eq 0 ] || exit "$status"

real=../shared/real
failed=()
read -r -a targets <"$build/fuzz-targets.txt"
for t in "${targets[@]}"; do
  corpus="$build/smoke-corpus/$t"
  artifacts="$build/smoke-findings/$t/"
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  inputs=("$corpus" "$build/seeds/$t")
  # A target without regression inputs has no folder in a fresh clone.
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  # The picture target reads both kinds: it starts from both drawing targets' inputs.
  [ "$t" = picture ] && inputs+=("fuzz/regressions/jww" "fuzz/regressions/jws")
  options=(-rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=5 -max_total_time="$seconds" -print_final_stats=1
    -artifact_prefix="$artifacts")
  case $t in
    jww | jws | picture) options+=(-dict=fuzz/drawing.dict -max_len=100000) ;;
  esac
  { [ "$t" = jws ] || [ "$t" = picture ]; } && [ -d "$real" ] && inputs+=("$real")
  echo "fuzz smoke: $t for ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$t" "${options[@]}" "${inputs[@]}" >"$build/smoke-$t.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$build/smoke-$t.log" | sed "s/^/  /"
  else
    echo "fuzz smoke: $t FAILED, log in $build/smoke-$t.log, input in $artifacts" >&2
    tail -40 "$build/smoke-$t.log" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz smoke: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz smoke: every target ran ${seconds}s without a finding"
