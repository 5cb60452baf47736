#!/usr/bin/env bash
# A long fuzz run of the given targets (default: jww jws), all at once, each
# for TESSARO_FUZZ_SECONDS (default 1800) over TESSARO_FUZZ_WORKERS processes
# (default 3) in libFuzzer's fork mode, which carries on after a finding and
# keeps every one. Corpora grow in $build/long-corpus/<target>, findings land
# in $build/long-findings/<target>/, logs in $build/long-<target>.log.
#   fuzz/long-run.sh            # both drawing targets, 30 min, 3 workers each
#   TESSARO_FUZZ_SECONDS=600 fuzz/long-run.sh text
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${TESSARO_FUZZ_SECONDS:-1800}
workers=${TESSARO_FUZZ_WORKERS:-3}
build=${TESSARO_FUZZ_BUILD:-build-fuzz}
export TESSARO_FUZZ_BUILD=$build
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(jww jws)
fuzz/build-fuzzers.sh "${targets[@]}"

real=../shared/real
pids=()
for t in "${targets[@]}"; do
  corpus="$build/long-corpus/$t"
  artifacts="$build/long-findings/$t/"
  mkdir -p "$corpus" "$artifacts"
  inputs=("$corpus" "$build/seeds/$t")
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  # The picture target reads both kinds: it starts from both drawing targets' inputs.
  [ "$t" = picture ] && inputs+=("fuzz/regressions/jww" "fuzz/regressions/jws")
  options=(-fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1
    -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=5 -max_total_time="$seconds" -print_final_stats=1
    -artifact_prefix="$artifacts")
  case $t in
    jww | jws | picture) options+=(-dict=fuzz/drawing.dict -max_len=100000) ;;
  esac
  { [ "$t" = jws ] || [ "$t" = picture ]; } && [ -d "$real" ] && inputs+=("$real")
  echo "fuzz long run: $t for ${seconds}s on $workers workers, log $build/long-$t.log"
  "$build/fuzz/fuzz_$t" "${options[@]}" "${inputs[@]}" >"$build/long-$t.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in "${targets[@]}"; do
  echo "== $t: $(grep -c . <(ls "$build/long-findings/$t")) findings"
  grep -E '^#[0-9]+' "$build/long-$t.log" | tail -1
done
exit $status
