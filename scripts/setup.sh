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
# pinned version and checked against the checksum Debian's .dsc lists. Each
# line of scripts/testdata.txt: URL, sha256, folder under $data, members.
data=/usr/local/share/lumio-testdata
while read -r url sum folder members; do
  case "$url" in ''|'#'*) continue ;; esac
  have=1
  for m in $members; do [ -f "$data/$folder/$m" ] || have=0; done
  [ $have -eq 1 ] && continue
  echo "setup: fetching $url"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  curl -sSfL --retry 3 -o "$tmp/src" "$url"
  echo "$sum  $tmp/src" | sha256sum -c --quiet -
  $SUDO mkdir -p "$data/$folder"
  # shellcheck disable=SC2086
  $SUDO tar -xf "$tmp/src" -C "$data/$folder" --no-same-owner --no-same-permissions $members
  $SUDO chmod -R a+rX "$data"
  rm -rf "$tmp"
  trap - EXIT
done < "$here/testdata.txt"
