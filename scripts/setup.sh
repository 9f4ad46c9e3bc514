#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# The lists are scripts/packages/*.txt, one package a line (# starts a comment).
# Idempotent: packages already installed are skipped, apt runs only for the rest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

mapfile -t wanted < <(cat "$here"/packages/*.txt | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#wanted[@]} packages installed"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

# Test files no binary package ships, taken from Debian source packages at a
# pinned version through the package manager: apt reads the machine's own
# package sources with their source types switched on (in a configuration of
# its own, the system's left as it is), checks what it downloads against the
# signed indexes, and the file is checked against its sha256 as well. Each
# line of scripts/testdata.txt: source package, version, file, sha256, folder
# under $data, members.
data=/usr/local/share/lumio-testdata

# The machine's package sources as source-package sources, into folder $1.
source_lists() {
  local out=$1/sources.list.d f
  mkdir -p "$out"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -e 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f" > "$out/$(basename "$f").list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$out/$(basename "$f")"
  done
}

apt_dir=""
apt_opts=()
# Makes the configuration and reads the source indexes once, when a file is missing.
start_sources() {
  [ -n "$apt_dir" ] && return
  apt_dir=$(mktemp -d)
  source_lists "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "APT::Sandbox::User=$(id -un)")
  apt-get "${apt_opts[@]}" update -qq
}

trap 'rm -rf ${tmp:+"$tmp"} ${apt_dir:+"$apt_dir"}' EXIT
while read -r package version file sum folder members; do
  case "$package" in ''|'#'*) continue ;; esac
  have=1
  for m in $members; do [ -f "$data/$folder/$m" ] || have=0; done
  [ $have -eq 1 ] && continue
  echo "setup: fetching $file of the source package $package $version"
  start_sources
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get "${apt_opts[@]}" source --download-only -qq "$package=$version")
  echo "$sum  $tmp/$file" | sha256sum -c --quiet -
  $SUDO mkdir -p "$data/$folder"
  # shellcheck disable=SC2086
  $SUDO tar -xf "$tmp/$file" -C "$data/$folder" --no-same-owner --no-same-permissions $members
  $SUDO chmod -R a+rX "$data"
  rm -rf "$tmp"
  tmp=""
done < "$here/testdata.txt"
