# The measuring part of the network benchmarks, sourced by them; the
# functions run in the working directory, where the network and its
# "attab.dat" are.

# measure_run BINARY DIALOGUE: one run of the program under /usr/bin/time -v;
# prints its wall time, its peak memory and the last line of "Control
# message.txt".
measure_run() {
  /usr/bin/time -v "$1" < "$2" > console.txt 2> time.txt
  grep -E 'Elapsed|Maximum resident' time.txt
  tail -n 1 "Control message.txt"
}

# call_sequence BINARY DIALOGUE FUNCTION...: a second run under gdb (nothing
# when gdb is not there) that prints the name of every call of the functions,
# one a line, in the order of the calls.
call_sequence() {
  command -v gdb > /dev/null || return 0
  local binary=$1 dialogue=$2
  shift 2
  {
    echo "set pagination off"
    for f in "$@"; do
      printf 'break %s\ncommands\nsilent\nprintf "call %s\\n"\ncontinue\nend\n' "$f" "$f"
    done
    echo "run < $dialogue > /dev/null"
  } > calls.gdb
  gdb -batch -x calls.gdb "$binary" 2> /dev/null | sed -n 's/^call //p'
}
