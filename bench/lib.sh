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

# Median CPU seconds of commands A ($1) and B ($2), run in turn A B A B ...
# $3 times, each writing its standard output to /dev/null, and the median of
# the pairwise ratios A/B: pairs hold when a shared machine's speed drifts.
# Prints "A_median B_median ratio_median".
paired_cpu() {
  local a=$1 b=$2 runs=${3:-5} i ta tb
  local -a as=() bs=() rs=()
  for ((i = 0; i < runs; i++)); do
    ta=$(cpu_seconds /dev/null bash -c "$a")
    tb=$(cpu_seconds /dev/null bash -c "$b")
    as+=("$ta")
    bs+=("$tb")
    rs+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { print x / y }')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "$(median "${as[@]}") $(median "${bs[@]}") $(median "${rs[@]}")"
}
