# What zeqsfx.exe under Wine does with archives made on Linux: regular files
# and folders bit for bit, link entries never a failure (they come out as
# small files holding the target).
source "$E2E_LIB"
[ -x "$ZEQPACK" ] || skip "zeqpack not built"
prepare_silent_wine
new_scratch unix_entries_wine
cd "$T"

run_exe() {  # folder, installer -> exit code in $rc, lines in folder.log
  mkdir "$1"
  rc=0
  (cd "$1" && "${display_run[@]}" bash -c 'source "$E2E_LIB"; run_wine "$0" /s' "$T/$2" \
    > "$T/$1.log" 2>&1) || rc=$?
}

mkdir -p tree/bin tree/data tree/priv tree/lib
printf '#!/bin/sh\necho ran\n' > tree/bin/run.sh; chmod 755 tree/bin/run.sh
head -c 70000 /dev/urandom > tree/data/random.bin; chmod 644 tree/data/random.bin
echo secret > tree/priv/secret; chmod 600 tree/priv/secret; chmod 700 tree/priv
seq 1 20000 > tree/data/numbers.txt; chmod 750 tree/data
ln -s data/numbers.txt tree/lib/numbers
ln -s /etc/passwd tree/passwd
ln -s ../outside tree/outside
ln -s data tree/docs
"$ZEQPACK" a -sfx "$ZEQSFX_EXE" setup.exe tree/. > pack.log || fail "zeqpack a"

run_exe run setup.exe
expect_code 0 $rc "zeqsfx.exe /s with link entries"
for f in bin/run.sh data/random.bin data/numbers.txt priv/secret; do
  cmp -s "tree/$f" "run/$f" || fail "$f differs"
done
for l in lib/numbers passwd outside docs; do
  [ -f "run/$l" ] && [ ! -L "run/$l" ] || fail "link entry $l: not a plain file"
  [ "$(cat "run/$l")" = "$(readlink "tree/$l")" ] || fail "link entry $l: not its target"
done
[ ! -e outside ] || fail "something was written outside the destination"

echo PASS
