#!/usr/bin/env bash
# Times a temperature program on a generated network: wall time, peak memory
# and the passes of the final correction loop.
# Usage: bench/dailytemp_network.sh [--program dailytemp|monthlytemp|dailytmin|monthlytmin] [--input daily|monthly]
#          BUILD_DIR [STATIONS] [YEARS] [STEPS_PER_THIRD_STATION] [MISSING_DAY_RATE] [STAGGER]
# The daily programs (dailytemp, and dailytmin on a minimum-temperature
# network) read the daily files (--input daily, their default) or the monthly
# files beside them (--input monthly); monthlytemp and monthlytmin read
# monthly files only, and the network then has no daily files.
set -euo pipefail
source "$(dirname "$0")/measure_run.sh"
program=dailytemp
input=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=${2:?--program takes dailytemp, monthlytemp, dailytmin or monthlytmin}; shift 2 ;;
    --input) input=${2:?--input takes daily or monthly}; shift 2 ;;
    *) break ;;
  esac
done
# The correction routine that runs once in the first correction and once in
# every pass of the final correction loop.
case "$program" in
  dailytemp) binary=dailytemp/dailytemp; input=${input:-daily}; element=temp; pass=anova2 ;;
  monthlytemp) binary=monthly/monthlytemp/monthlytemp; input=${input:-monthly}; element=temp; pass=anova2 ;;
  dailytmin) binary=dailytmin/dailytmin; input=${input:-daily}; element=tmin; pass=anovau ;;
  monthlytmin) binary=monthly/monthlytmin/monthlytmin; input=${input:-monthly}; element=tmin; pass=anovau ;;
  *) echo "unknown program: $program" >&2; exit 2 ;;
esac
case "$program/$input" in
  dailytemp/daily | dailytmin/daily) generator_options=(); monthly_answer='N\n' ;;
  dailytemp/monthly | dailytmin/monthly) generator_options=(); monthly_answer='Y\n' ;;
  monthlytemp/monthly | monthlytmin/monthly) generator_options=(--monthly-only); monthly_answer='' ;;
  *) echo "$program has no $input input" >&2; exit 2 ;;
esac
generator_options+=(--element "$element")
build=$(cd "${1:?build directory}" && pwd)
stations=${2:-99}
years=${3:-200}
steps=${4:-3}
missing=${5:-0.05}
stagger=${6:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/tools/make_network" "${generator_options[@]}" bench "$stations" 1801 "$years" 5 "$missing" "$steps" "$stagger" > planted.txt
printf "bench\n%d\n1801\n%d\n${monthly_answer}Y\nY\nY\nN\n" "$stations" "$years" > dialogue.txt
echo "$program, $input input; network: $stations stations, $years years, $steps steps in every third station, missing-day rate $missing, stagger $stagger years"
measure_run "$build/$binary" dialogue.txt
awk 'length($0) == 74 { n = substr($0, 26, 4) + 0; if (n > 0) b += n } END { print "breaks in the break list: " b }' benchbrk.txt
echo "planted steps: $(wc -l < planted.txt)"
# The passes of the final correction loop, from the calls of the correction
# routine, counted on a second run of the same network under gdb (when it is
# there).
calls=$(call_sequence "$build/$binary" dialogue.txt "homog::$pass" | wc -l)
if [ "$calls" -gt 0 ]; then echo "calls of $pass: $calls; passes of the final correction loop: $((calls - 1))"; fi
