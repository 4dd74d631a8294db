# zeqsfx.exe under Wine with damaged installers made from zeqpack's own:
# an entry whose header claims 1000 bytes more than its data gives (header
# check recomputed) is damaged data (report, exit 3, no file); an archive
# cut at a block boundary, without its end block, reports "Unexpected end
# of archive" and exits 1 with the entries before the cut in place. Both
# are silent runs whose report box is closed with xdotool.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool
new_scratch dialog_damage_wine
cd "$T"
start_wine_display

# Return in the box until it is gone, then Return in the dialog (its button
# reads "Close") until the program has ended.
close_all() {  # box
  for _ in $(seq 1 40); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    local w
    w=$(xdotool search --onlyvisible --name "." 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then
      xdotool windowfocus "$w" 2>/dev/null || true
      xdotool key --window "$w" Return 2>/dev/null || true
    fi
    sleep 0.5
  done
  fail "the program does not close"
}

mkdir one && printf 'twelve bytes' > one/a.txt
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" long.exe one/. > /dev/null
grow_first_entry long.exe
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" cut.exe one/. > /dev/null
truncate -s -7 cut.exe

while IFS='|' read -r setup code kept; do
  mkdir "run-$setup"
  (cd "run-$setup" && exec timeout 180 /usr/lib/wine/wine64 "$T/$setup" /s) &
  app_pid=$!
  find_window "Error" 60 > /dev/null || fail "$setup: no report box"
  close_all
  set +e; wait "$app_pid"; rc=$?; set -e
  app_pid=
  expect_code "$code" $rc "$setup"
  if [ "$kept" = yes ]; then
    cmp -s one/a.txt "run-$setup/a.txt" || fail "$setup: a.txt is not whole"
  else
    [ ! -e "run-$setup/a.txt" ] || fail "$setup: a.txt left ($(stat -c %s "run-$setup/a.txt") bytes)"
  fi
done <<'TABLE'
long.exe|3|no
cut.exe|1|yes
TABLE
echo PASS
