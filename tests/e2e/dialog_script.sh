# Scripted installers under Wine and Xvfb, driven with xdotool: the license
# dialog (Decline, Accept), the title, HTML and plain text, Path=.\Sub,
# Silent=1 without /s (which builds no window at all), Silent=2 and
# Overwrite=2. Screenshots go to $E2E_ARTIFACTS.
source "$E2E_LIB"
require_dialog_tools Xvfb xdotool import

new_scratch dialog_script
cd "$T"
start_wine_display

mkdir -p src/sub
printf 'zeq-script-payload\n' > src/a.txt
printf 'deeper\n' > src/sub/b.txt
make_setup() {  # name, script (printf format)
  printf "$2" > "$1.txt"
  "$ZEQPACK" a -m3 -c "$1.txt" -sfx "$ZEQSFX_EXE" "$1.exe" src/. > "pack-$1.log" ||
    fail "zeqpack a $1"
}
make_setup licensed 'Title=Tools setup\r\nText=<p>Welcome to <b>the tools</b>.</p>\r\nPath=.\\Sub\r\nLicense=Terms of use\r\n{\r\nYou may use the tools.\r\n}\r\n'
make_setup plain 'Text\r\n{\r\nFirst paragraph\r\n\r\nSecond paragraph\r\n}\r\n'
make_setup silent1 'Silent=1\r\nPath=.\\Sub\r\nLicense\r\n{\r\nnever shown\r\n}\r\n'
make_setup silent2 'Silent=2\r\nTitle=Auto setup\r\nPath=.\\Sub\r\n'
make_setup keep 'Silent=1\r\nOverwrite=2\r\nPath=.\\Sub\r\n'

in_sub() { diff -r src "$1/Sub" >/dev/null || fail "$1/Sub differs from the source"; }

# --- Decline: 255, nothing installed ---
launch decline licensed.exe
w=$(find_window "Terms of use" 60) || fail "no license dialog"
shot license
click_until_gone "$w" 308 214
finish
expect_code 255 "$rc" "license declined"
[ -z "$(ls -A decline)" ] || fail "Decline left files"

# --- Accept, then the start dialog with title, text and destination ---
launch accept licensed.exe
w=$(find_window "Terms of use" 60) || fail "no license dialog"
click_until_gone "$w" 241 214
w=$(find_window "Tools setup" 60) || fail "no start dialog with the script's title"
shot start
click_until_gone "$w" 241 214
finish
expect_code 0 "$rc" "license accepted, Install"
in_sub accept

# --- a plain text block (screenshot); Cancel ---
launch plain plain.exe
w=$(find_window "Ombrel self-extracting archive" 60) || fail "no start dialog for the plain text"
shot plain_text
click_until_gone "$w" 308 214
finish
expect_code 255 "$rc" "plain text, Cancel"

# --- Silent=1 without /s: no window, no question; none is even built (the
# rich edit control and the common controls are never loaded) ---
WINEDEBUG=+loaddll launch quiet silent1.exe
finish
expect_code 0 "$rc" "Silent=1"
in_sub quiet
grep -q 'Loaded.*user32' "$T/quiet.log" || fail "no trace of loaded libraries in $T/quiet.log"
! grep -qiE 'Loaded.*(riched20|comctl32)' "$T/quiet.log" || fail "Silent=1 built the start dialog"

# --- Silent=2: the dialog starts by itself ---
launch auto silent2.exe
finish
expect_code 0 "$rc" "Silent=2"
in_sub auto

# --- Overwrite=2 keeps an existing file ---
mkdir -p kept/Sub && printf 'old\n' > kept/Sub/a.txt
launch kept keep.exe
finish
expect_code 0 "$rc" "Overwrite=2"
[ "$(cat kept/Sub/a.txt)" = old ] || fail "Overwrite=2 replaced an existing file"
cmp -s src/sub/b.txt kept/Sub/sub/b.txt || fail "Overwrite=2 left out a new file"
echo PASS
