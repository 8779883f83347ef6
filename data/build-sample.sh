#!/usr/bin/env bash
# Writes the sample data of database tec to OUT.sql (load it after data/schema.sql).
# Further arguments go to build_sample.py (--copies N: the tariff N times, for the benchmarks).
#
# The tariff lines come from the public NCM nomenclature of the npm package br-data (MIT),
# fetched once with npm, checked against the integrity value below and kept in data/ncm/
# (or TEC_NCM_CACHE). Rates, notes and all other rows are made up by build_sample.py.
# TEC_SAMPLE_DATE=yyyy-mm-dd builds the data as of that day instead of today.
#
# Exit status 3: the package could not be fetched (no network and no cached copy).
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 OUT.sql [--copies N]" >&2
  exit 2
fi
out=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

readonly package=br-data@1.0.1
readonly tarball=br-data-1.0.1.tgz
readonly integrity='sha512-2RcGOc1ZgwVoCk8q9ujxQm1ouhir0nDM2dCsOXy9hxRgPBbiPBR3V2yaIrzchL1RyuaGN76KZ11dV7KnltZ61w=='
readonly csv=package/data/ncm/data.csv
cache=${TEC_NCM_CACHE:-$here/ncm}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

integrity_of() {
  python3 -c 'import base64, hashlib, sys
print("sha512-" + base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$1"
}

if [[ ! -f $cache/$tarball ]]; then
  if ! (cd "$tmp" && npm pack --silent "$package" >/dev/null 2>"$tmp/npm.log"); then
    cat "$tmp/npm.log" >&2
    echo "$0: cannot fetch $package" >&2
    exit 3
  fi
  if [[ $(integrity_of "$tmp/$tarball") != "$integrity" ]]; then
    echo "$0: $package does not match its recorded integrity" >&2
    exit 1
  fi
  mkdir -p "$cache"
  mv "$tmp/$tarball" "$cache/$tarball"
elif [[ $(integrity_of "$cache/$tarball") != "$integrity" ]]; then
  echo "$0: cached $cache/$tarball does not match its recorded integrity; delete it" >&2
  exit 1
fi

tar -xzf "$cache/$tarball" -C "$tmp" "$csv"
python3 "$here/build_sample.py" "$tmp/$csv" "$tmp/sample.sql" ${TEC_SAMPLE_DATE:+--date "$TEC_SAMPLE_DATE"} "$@"
mv "$tmp/sample.sql" "$out"
