#!/usr/bin/env bash
# Times precscreen on a generated precipitation network with plain-named files
# and "names.dat": wall time and peak memory on every processor the run may
# use (the correlations on up to 8 threads), then on one processor.
# Usage: bench/precscreen_network.sh BUILD_DIR [STATIONS] [YEARS] [MISSING_DAY_RATE] [STAGGER]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
stations=${2:-800}
years=${3:-200}
missing=${4:-0.002}
stagger=${5:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/tools/make_network" --element prec --names bnch "$stations" 1801 "$years" 5 "$missing" 0 "$stagger" > /dev/null
printf "%d\n1801\n%d\n" "$stations" "$years" > dialogue.txt
echo "precscreen; network: $stations stations, $years years, missing-day rate $missing, stagger $stagger years"
for processors in all one; do
  prefix=()
  [ "$processors" = one ] && prefix=(taskset -c 0)
  /usr/bin/time -v "${prefix[@]}" "$build/precscreen/precscreen" < dialogue.txt > console.txt 2> time.txt
  echo "$processors processor(s):"
  grep -E 'Elapsed|Maximum resident' time.txt
done
echo "listing records: $(wc -l < r1precip.dat)"
