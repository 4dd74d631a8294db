# The Windows replace and rename prompts under Wine and Xvfb, driven with
# xdotool: an installer over files that exist. Yes replaces, No keeps (and
# the log says so), Rename writes under the typed name, Yes to All and No to
# All decide the rest without asking, Cancel stops with 255 and Close then
# ends the program. The prompt's sizes and dates are read back from its
# controls (window_text.exe); screenshots go to the artifacts folder.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool import
window_text_exe="$(dirname "$ZEQSFX_EXE")/window_text.exe"
[ -f "$window_text_exe" ] || skip "no window_text.exe beside the module"

new_scratch dialog_replace_wine
cd "$T"
start_wine_display

mkdir src
head -c 1000000 /dev/zero > src/a.txt
for f in b c d e; do printf 'new %s\n' $f > src/$f.txt; done
printf 'fresh\n' > src/f.txt
"$ZEQPACK" a -m0 -sfx "$ZEQSFX_EXE" setup.exe src/. >/dev/null

caption="Ombrel self-extracting archive"
prompt="Confirm file replace"

# The folder $1 with every archived name but f.txt already there.
existing() {
  mkdir -p "$1"
  for f in a b c d e; do printf 'old %s\n' $f > "$1/$f.txt"; done
}
# The window captioned $1, shown and focused, once it is there.
window_of() {
  local w
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1) ||
    return 1
  [ -n "$w" ] || return 1
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  echo "$w"
}
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$1"; }
# Sends keys to window $1 (caption $2) until it is gone: Wine maps a window
# a moment before it takes keys.
press() {  # window, caption, keys...
  local w=$1 c=$2
  shift 2
  for _ in 1 2 3 4 5; do
    xdotool windowfocus "$w" 2>/dev/null || true
    xdotool key --window "$w" "$@" 2>/dev/null || true
    wait_until 3 gone "$w" "$c" && return 0
  done
  fail "the window \"$c\" did not take the keys $*"
}
# Waits for the next prompt (about file $1: the files tell afterwards which
# answer went where), keeps a screenshot as $2, answers with the key $3 (the
# buttons' mnemonics).
answer() {  # file, name, key
  local w
  w=$(window_of "$prompt") || fail "$2: no replace prompt for $1"
  shot "$2"
  press "$w" "$prompt" "$3"
}

# --- Yes, No, Rename and Yes to All in one silent run ---
existing run1
launch run1 setup.exe /s
w=$(window_of "$prompt") || fail "no replace prompt"
facts=$(controls replace_facts "$prompt")
shot replace_prompt
field() { awk -F'\t' -v id="$1" '$1 == id { print $3; exit }' <<< "$facts"; }
[ "$(field 101)" = a.txt ] || fail "the prompt names \"$(field 101)\", not a.txt"
[ "$(field 104)" = "6 bytes" ] || fail "existing size reads \"$(field 104)\""
[ "$(field 105)" = "1,000,000 bytes" ] || fail "new size reads \"$(field 105)\""
[[ $(field 106) == "modified on "*[0-9]* ]] || fail "existing date reads \"$(field 106)\""
[[ $(field 107) == "modified on "*[0-9]* ]] || fail "new date reads \"$(field 107)\""
press "$w" "$prompt" y
answer b.txt replace_no n
answer c.txt replace_rename r
w=$(window_of Rename) || fail "no rename prompt"
[ "$(control_text rename_prompt Rename 101)" = c.txt ] || fail "the rename prompt lacks the name"
shot rename_prompt
xdotool key --window "$w" End $(printf 'BackSpace %.0s' $(seq 1 12)) 2>/dev/null
xdotool type --window "$w" --delay 20 c2.txt
press "$w" Rename Return
answer d.txt replace_yes_to_all a
finish
expect_code 0 "$rc" "Yes, No, Rename, Yes to All"
cmp -s src/a.txt run1/a.txt || fail "Yes did not replace a.txt"
[ "$(cat run1/b.txt)" = "old b" ] || fail "No did not keep b.txt"
[ "$(cat run1/c.txt)" = "old c" ] || fail "Rename changed c.txt"
cmp -s src/c.txt run1/c2.txt || fail "Rename did not write c2.txt"
cmp -s src/d.txt run1/d.txt || fail "Yes to All did not replace d.txt"
cmp -s src/e.txt run1/e.txt || fail "Yes to All did not replace e.txt without asking"
cmp -s src/f.txt run1/f.txt || fail "f.txt not extracted"

# --- No, then No to All, from the start dialog: the log names the kept file ---
existing run2
launch run2 setup.exe
w=$(window_of "$caption") || fail "no start dialog"
wait_for_text start_dialog "$caption" 103 "Press Install" 60
click_du "$w" 241 214
answer a.txt keep_first n
p=$(window_of "$prompt") || fail "no prompt for b.txt"
log=$(control_text kept_log "$caption" 103)
grep -qF "Keeping the existing a.txt" <<< "$log" || fail "the log does not name a.txt as kept: $log"
press "$p" "$prompt" l
finish
expect_code 0 "$rc" "No, No to All"
for f in a b c d e; do [ "$(cat run2/$f.txt)" = "old $f" ] || fail "run2/$f.txt was replaced"; done
cmp -s src/f.txt run2/f.txt || fail "f.txt not extracted after No to All"

# --- Cancel: the run stops; Close (enabled again) ends it with 255 ---
existing run3
launch run3 setup.exe /s
answer a.txt replace_cancel c
w=$(window_of "$caption") || fail "no start dialog after Cancel"
for _ in $(seq 1 30); do
  [ "$(control_text cancelled "$caption" 1)" = Close ] && break
  sleep 1
done
shot cancelled_close
for _ in $(seq 1 20); do
  kill -0 "$app_pid" 2>/dev/null || break
  click_du "$w" 241 214 2>/dev/null || true
  sleep 0.5
done
finish
expect_code 255 "$rc" "Cancel in the replace prompt, then Close"
for f in a b c d e; do [ "$(cat run3/$f.txt)" = "old $f" ] || fail "run3/$f.txt was replaced"; done
echo PASS
