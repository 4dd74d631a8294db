# Helpers of the bash benchmark scripts (sourced, not run).

# The median of the numbers on the standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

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
  echo "$(printf '%s\n' "${as[@]}" | median) $(printf '%s\n' "${bs[@]}" | median) $(printf '%s\n' "${rs[@]}" | median)"
}

# Writes the first $1 bytes of the machine's ELF programs and libraries over
# 16 KiB (from /usr/lib and /usr/bin, in a fixed order) to $2.
exe_corpus() {
  python3 - "$2" "$1" << 'PY'
import os, stat, sys
out, limit, n = open(sys.argv[1], "wb"), int(sys.argv[2]), 0
paths = []
for top in ("/usr/lib", "/usr/bin"):
    for d, _, files in os.walk(top):
        paths += [os.path.join(d, f) for f in files]
for p in sorted(paths, key=os.fsencode):
    try:
        st = os.lstat(p)
        if not stat.S_ISREG(st.st_mode) or st.st_size <= 16384:
            continue
        if ".so" not in os.path.basename(p) and not st.st_mode & stat.S_IXUSR:
            continue
        with open(p, "rb") as f:
            data = f.read()
    except OSError:
        continue
    if data[:4] != b"\x7fELF":
        continue
    data = data[: limit - n]
    out.write(data)
    n += len(data)
    if n >= limit:
        break
PY
}

# Starts a virtual display of its own (Xvfb picks a free number and reports
# it once it is ready) and exports DISPLAY; its pid is left in xvfb_pid for
# the caller's clean-up.
start_xvfb() {
  local number
  exec 5< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
  xvfb_pid=$!
  read -r -t 30 number <&5 || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
}
