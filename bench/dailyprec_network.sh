#!/usr/bin/env bash
# Times a precipitation program on a generated precipitation network: wall
# time, peak memory and the passes of each season's correction loop.
# Usage: bench/dailyprec_network.sh [--program dailyprec|monthlyprec] [--seasons 1|2] [--input daily|monthly]
#          BUILD_DIR [STATIONS] [YEARS] [STEPS_PER_THIRD_STATION] [MISSING_DAY_RATE] [STAGGER]
# Two seasons (the default) answer the snowy season November to March, one
# season answers 0. For dailyprec the network has daily and monthly files, and
# it reads the daily ones (--input daily, the default) or the monthly ones
# beside them (--input monthly); monthlyprec reads monthly files only, and the
# network then has no daily files. A month with a missing day is missing, so
# the missing-day rate is kept low.
set -euo pipefail
source "$(dirname "$0")/measure_run.sh"
program=dailyprec
seasons=2
input=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=${2:?--program takes dailyprec or monthlyprec}; shift 2 ;;
    --seasons) seasons=${2:?--seasons takes 1 or 2}; shift 2 ;;
    --input) input=${2:?--input takes daily or monthly}; shift 2 ;;
    *) break ;;
  esac
done
case "$seasons" in
  1) snowy_answer='0\n' ;;
  2) snowy_answer='11\n3\n' ;;
  *) echo "--seasons takes 1 or 2" >&2; exit 2 ;;
esac
case "$program" in
  dailyprec) binary=dailyprec/dailyprec; input=${input:-daily} ;;
  monthlyprec) binary=monthly/monthlyprec/monthlyprec; input=${input:-monthly} ;;
  *) echo "unknown program: $program" >&2; exit 2 ;;
esac
case "$program/$input" in
  dailyprec/daily) generator_options=(); monthly_answer='N\n' ;;
  dailyprec/monthly) generator_options=(); monthly_answer='Y\n' ;;
  monthlyprec/monthly) generator_options=(--monthly-only); monthly_answer='' ;;
  *) echo "$program has no $input input" >&2; exit 2 ;;
esac
build=$(cd "${1:?build directory}" && pwd)
stations=${2:-99}
years=${3:-200}
steps=${4:-3}
missing=${5:-0.002}
stagger=${6:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/tools/make_network" "${generator_options[@]}" --element prec bench "$stations" 1801 "$years" 5 "$missing" "$steps" "$stagger" > planted.txt
printf "bench\n%d\n1801\n%d\n${snowy_answer}${monthly_answer}Y\nY\nN\n" "$stations" "$years" > dialogue.txt
echo "$program, $input input, $seasons season(s); network: $stations stations, $years years, $steps factor steps in every third station, missing-day rate $missing, stagger $stagger years"
measure_run "$build/$binary" dialogue.txt
awk 'length($0) == 71 { n = substr($0, 26, 4) + 0; if (n > 0) b += n } END { print "breaks in the break list: " b }' benchbrk.txt
echo "planted steps: $(wc -l < planted.txt)"
# The passes of each season's loop: every pass runs the season's ANOVA, and
# the noise of the season's sections is measured in its first pass only.
call_sequence "$build/$binary" dialogue.txt homog::anovap homog::relszorq |
  awk '$1 == "homog::anovap" { calls++ }
       $1 == "homog::relszorq" { first[++season] = calls }
       END { first[season + 1] = calls + 1
             for (s = 1; s <= season; s++) print "passes of the season " s " loop: " first[s + 1] - first[s] }'
