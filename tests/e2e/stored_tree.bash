# Shared by the stored_* end-to-end scripts (sourced): builds a source tree
# from documentation on this machine plus the awkward cases, and compares an
# extracted copy with it.

# make_tree DIR: a few /usr/share/doc packages, empty files and folders, a
# read-only file, and names outside ASCII.
make_tree() {
  local dir=$1 n=0 pkg
  mkdir -p "$dir/doc"
  for pkg in /usr/share/doc/*/; do
    [ -d "$pkg" ] || continue
    cp -r "$pkg" "$dir/doc/" 2>/dev/null || true
    n=$((n + 1))
    [ "$n" -lt 25 ] || break
  done
  # Links are not archived: keep only files and folders.
  find "$dir" -type l -delete
  : > "$dir/empty.txt"
  mkdir -p "$dir/empty folder" "$dir/nested/empty/deeper"
  : > "$dir/nested/zero"
  printf 'do not change me\n' > "$dir/read-only.txt"
  printf 'unicode\n' > "$dir/Ünïcødé ✓ 文字.txt"
  mkdir -p "$dir/Папка"
  head -c 300000 /dev/urandom > "$dir/Папка/random.bin"
  touch -d '2003-04-05 06:07:08.123456789' "$dir/read-only.txt"
  touch -d '1999-12-31 23:59:59.5' "$dir/Папка/random.bin"
  chmod a-w "$dir/read-only.txt"
}

# File modification times with 100 ns precision, one "path time" per line.
file_times() {
  (cd "$1" && find . -type f -printf '%P %T@\n' | awk '{ print $1, substr($2, 1, length($2) - 3) }' |
    LC_ALL=C sort)
}

# compare_trees SOURCE COPY [windows]: same files bit for bit, same folders,
# same file times, and the read-only file without write permission. With
# "windows" the copy was made by the Windows module, which gives entries
# made on Unix the plain archive attribute: no read-only file there.
compare_trees() {
  local src=$1 out=$2 reader=${3:-}
  expect_same_tree "$src" "$out"
  diff <(cd "$src" && find . -type d | LC_ALL=C sort) <(cd "$out" && find . -type d | LC_ALL=C sort) ||
    fail "folders differ"
  diff <(file_times "$src") <(file_times "$out") > "$ART/times.txt" ||
    fail "modification times differ (see $ART/times.txt)"
  if [ "$reader" != windows ]; then
    case "$(stat -c %A "$out/read-only.txt")" in
      *w*) fail "read-only.txt lost its read-only attribute" ;;
    esac
  fi
  case "$(stat -c %A "$out/Ünïcødé ✓ 文字.txt")" in
    -rw*) ;;
    *) fail "an ordinary file became read-only" ;;
  esac
}
