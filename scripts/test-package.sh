#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb: lintian, desktop-file-validate,
# appstreamcli) and tries what it installs: unpacked into a scratch root with
# dpkg -x, the installed tessaro-cli tells the package's version and lists
# samples/, and the installed tessaro, started twice under Qt's offscreen
# platform and closed as a logout closes it (SIGTERM), keeps its settings in
# a scratch XDG_CONFIG_HOME and finds them again at the next start.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/build-deb
deb=$(ls "$root"/dist/tessaro_*_amd64.deb | head -n1)
version=$(dpkg-deb -f "$deb" Version)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin
fail() { echo "test-package: $*" >&2; exit 1; }

[[ $("$bin/tessaro-cli" --version) == "tessaro-cli $version" ]] || fail "tessaro-cli --version is not $version"
[[ $("$bin/tessaro" --version) == "tessaro $version" ]] || fail "tessaro --version is not $version"

# The installed lister gives the rows of the build's own lister.
rows=$(cd "$root" && "$bin/tessaro-cli" samples)
expected=$(cd "$root" && "$root/build-deb/cli/tessaro-cli" samples)
[[ -n $rows && $rows == "$expected" ]] || fail "the installed tessaro-cli lists samples/ otherwise"
grep -q $'samples/PARTS-V350.JWS\tワッシャー\r$' <<<"$rows" || fail "a Japanese block name of samples/ is not listed"

# The window program: started, its settings written at the close, changed
# and read back at the next start.
config=$scratch/config
run_tessaro() {
  HOME=$scratch/home XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen "$bin/tessaro" 2>"$scratch/stderr" &
  local pid=$!
  sleep 3
  kill -TERM "$pid"
  wait "$pid" || fail "tessaro exited with status $? ($(cat "$scratch/stderr"))"
}
settings=$config/tessaro/tessaro.dat
run_tessaro
[[ -f $settings ]] || fail "no settings in $settings"
[[ ! -e $bin/tessaro.dat ]] || fail "the installed program wrote its settings beside itself"
(($(wc -l <"$settings") == 74)) || fail "the settings file has not 74 lines"
[[ $(sed -n 12p "$settings") == "$bin/"$'\r' ]] || fail "line 12 is not the program's folder"

# Folder row 1 switched on with a Japanese folder (CP932), one list entry.
folder=$(printf '/図面/部品' | iconv -f UTF-8 -t CP932)
{
  sed -n 1,13p "$settings"
  printf '1\r\n'
  sed -n 15,53p "$settings"
  printf '%s\r\n' "$folder"
  sed -n 55,73p "$settings"
  printf '1\r\n/tmp/a.jww\r\n'
} >"$scratch/changed.dat"
cp "$scratch/changed.dat" "$settings"
run_tessaro
cmp -s "$scratch/changed.dat" "$settings" || fail "the settings did not survive a restart"
echo "test-package: $deb installs and runs (version $version, settings in XDG_CONFIG_HOME)"
