# make_corpus NAME OUT: builds one of the corpora (text, exe, mixed) from this
# machine's files unless OUT exists already. Sourced by the bench scripts;
# needs $here (bench/levels) and bench/lib.sh sourced.
make_corpus() {
  local name=$1 out=$2
  [ -s "$out" ] && return
  case $name in
    text) text_corpus 50331648 "$out" ;;
    exe)
      # ELF libraries and programs over 16 KiB, in a fixed order.
      python3 - "$out" 50331648 << 'PY'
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
      ;;
    mixed) sh "$here/../corpus.sh" "$out" 100 > /dev/null ;;
  esac
}
