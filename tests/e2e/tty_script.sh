# Installers with a script in the terminal: title, HTML and plain text,
# license (Decline, Accept, paging), Path=.\Sub, Silent=1 without /s,
# Silent=2, Overwrite=2, a damaged comment, and the comment as zeqpack lists it.
source "$E2E_LIB"
[ -x "$ZEQSFX" ] || skip "no zeqsfx"
[ -x "$ZEQPACK" ] || skip "no zeqpack"
command -v tmux >/dev/null || skip "no tmux"

new_scratch tty_script
cd "$T"
mkdir -p src/sub
printf 'zeq-script-payload\n' > src/a.txt
printf 'deeper\n' > src/sub/b.txt

# Installer $1 from script text $2 (printf format), compressed comment.
make_setup() {
  printf "$2" > "$1.txt"
  "$ZEQPACK" a -m3 -c "$1.txt" -sfx "$ZEQSFX" "$1" src/. > "pack-$1.log" || fail "zeqpack a $1"
}
make_setup licensed 'Title=Tools setup\r\nText=<p>Welcome to <b>the tools</b>.</p>\r\nPath=.\\Sub\r\nLicense=Terms of use\r\n{\r\nYou may use the tools.\r\n}\r\n'
make_setup plain 'Text\r\n{\r\nFirst paragraph\r\n\r\nSecond paragraph\r\n}\r\nPath=.\\Sub\r\n'
make_setup silent1 'Silent=1\r\nPath=.\\Sub\r\nLicense\r\n{\r\nnever shown\r\n}\r\n'
make_setup silent2 'Silent=2\r\nTitle=Auto setup\r\nPath=.\\Sub\r\n'
make_setup keep 'Silent=1\r\nOverwrite=2\r\nPath=.\\Sub\r\n'
make_setup replace 'Silent=1\r\nOverwrite=1\r\nPath=.\\Sub\r\n'
{
  printf 'License=Long terms\r\n{\r\n'
  for i in $(seq 1 600); do printf 'Clause %d of the terms.\r\n' "$i"; done
  printf '}\r\n'
} > longlicense.txt
"$ZEQPACK" a -c longlicense.txt -sfx "$ZEQSFX" longlicense src/. > /dev/null

"$ZEQPACK" l licensed > list.txt
grep -qx 'Comment:' list.txt || fail "zeqpack l shows no comment"
grep -qxF 'License=Terms of use' list.txt || fail "zeqpack l: comment lines missing"

in_sub() { diff -r src "$1/Sub" >/dev/null || fail "$1/Sub differs from the source"; }

# --- no terminal: a license cannot be accepted; Silent=1 needs no one ---
mkdir noterm && (cd noterm && set +e; timeout 20 setsid ../licensed </dev/null >out.txt 2>&1; echo $? > rc)
expect_code 255 "$(cat noterm/rc)" "license without a terminal"
[ ! -e noterm/Sub ] || fail "license without a terminal: files were extracted"

mkdir s1 && (cd s1 && set +e; timeout 20 setsid ../silent1 </dev/null >out.txt 2>&1; echo $? > rc)
expect_code 0 "$(cat s1/rc)" "Silent=1 without /s"
[ ! -s s1/out.txt ] || fail "Silent=1 printed: $(cat s1/out.txt)"
in_sub s1

# --- a comment whose data is damaged: no script; the extraction's own
# exit code counts, so the run succeeds into the current folder ---
printf 'Silent=1\r\nPath=.\\Sub\r\n' > damaged.txt
"$ZEQPACK" a -m0 -c damaged.txt -sfx "$ZEQSFX" damaged src/. > /dev/null
offset=$(grep -obUa 'Path=' damaged | tail -1 | cut -d: -f1)
[ -n "$offset" ] || fail "stored comment not found"
printf 'Q' | dd of=damaged bs=1 seek="$offset" conv=notrunc 2>/dev/null
"$ZEQPACK" l damaged | grep -q '^Comment:' && fail "zeqpack l shows a damaged comment"
mkdir nocomment && (cd nocomment && set +e; timeout 20 ../damaged /s </dev/null >out.txt 2>&1; echo $? > rc)
expect_code 0 "$(cat nocomment/rc)" "damaged comment"
[ ! -e nocomment/Sub ] || fail "a damaged comment was run as a script"
cmp -s src/a.txt nocomment/a.txt || fail "damaged comment: the files were not extracted"

# --- Overwrite=2 keeps an existing file, Overwrite=1 replaces it ---
for mode in keep replace; do
  mkdir -p "run-$mode/Sub" && printf 'old\n' > "run-$mode/Sub/a.txt"
  (cd "run-$mode" && set +e; timeout 20 ../$mode </dev/null >out.txt 2>&1; echo $? > rc)
  expect_code 0 "$(cat run-$mode/rc)" "Overwrite ($mode)"
done
[ "$(cat run-keep/Sub/a.txt)" = old ] || fail "Overwrite=2 replaced an existing file"
cmp -s src/sub/b.txt run-keep/Sub/sub/b.txt || fail "Overwrite=2 left out a new file"
in_sub run-replace

# --- interactive under tmux ---
session=zeq_script_$$
start() {  # folder, program, arguments...
  local dir=$1 prog=$2; shift 2
  tmux_run "$dir" "'$T/$prog' $*" 120 40
}

start "$T/decline" licensed
wait_for "[a] Accept   [d] Decline" 10
pane > "$E2E_ARTIFACTS/tty_script_license.txt"
pane | grep -qF "== Terms of use ==" || fail "no license caption"
pane | grep -qF "You may use the tools." || fail "no license text"
tmux send-keys -t "$session" d Enter
wait_for "EXIT=255" 10
[ ! -e decline/Sub ] || fail "Decline extracted files"

start "$T/accept" licensed
wait_for "[a] Accept   [d] Decline" 10
tmux send-keys -t "$session" a Enter
wait_for "[Enter] Install" 10
pane > "$E2E_ARTIFACTS/tty_script_start.txt"
pane | grep -qF "== Tools setup ==" || fail "no title"
pane | grep -qF "Welcome to the tools." || fail "no HTML text made plain"
pane | grep -q "<b>\|<p>" && fail "the text still holds tags"
pane | grep -qF "Destination folder: Sub" || fail "destination is not Sub"
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
in_sub accept

start "$T/run-plain" plain
wait_for "[Enter] Install" 10
pane | grep -qF "First paragraph" || fail "no plain text"
pane | grep -qF "Second paragraph" || fail "plain text lost its second paragraph"
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 20
in_sub run-plain

start "$T/long" longlicense
wait_for "[Enter] more" 10
pane | grep -qF "Clause 1 of the terms." || fail "the license does not start on its first page"
pane | grep -qF "Clause 600 of" && fail "the whole license went past at once"
tmux send-keys -t "$session" Enter
wait_for "Clause 300 of the terms." 10
tmux send-keys -t "$session" a Enter
wait_for "[Enter] Install" 10
tmux send-keys -t "$session" c Enter
wait_for "EXIT=255" 10

# Silent=2: the dialog is shown and starts by itself.
start "$T/auto" silent2
wait_for "EXIT=0" 20
pane | grep -qF "== Auto setup ==" || fail "Silent=2 showed no dialog"
in_sub auto

# Silent=1 on a terminal: nothing asked, nothing printed.
start "$T/quiet" silent1
wait_for "EXIT=0" 20
pane | grep -q "Extracting\|==" && fail "Silent=1 printed on the terminal"
in_sub quiet
echo PASS
