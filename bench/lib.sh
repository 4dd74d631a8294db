# Helpers of the bash benchmark scripts (sourced, not run).

# CPU seconds (user + sys) of a command whose standard output goes to $1:
# on a busy shared machine wall time says more about the neighbours.
cpu_seconds() {
  local out=$1 TIMEFORMAT='%3U %3S' t
  shift
  t=$({ time "$@" > "$out" 2> /dev/null; } 2>&1)
  echo "$t" | awk '{ print $1 + $2 }'
}

# Writes the first $1 bytes of the machine's plain documentation files and
# headers, in a fixed order, to $2.
text_corpus() {
  {
    find /usr/share/doc -type f ! -name '*.gz' ! -name '*.bz2' ! -name '*.xz' -size -2M 2>/dev/null
    find /usr/include -type f -size -2M 2>/dev/null
  } | LC_ALL=C sort | xargs -d '\n' cat 2>/dev/null | head -c "$1" > "$2" || true
}
