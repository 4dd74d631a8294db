# Shared by the encrypted_* end-to-end scripts (sourced): a small tree (each
# encrypted file costs a key derivation on both sides), the variants of
# encryption to build, and the passwords.
source "$(dirname "${BASH_SOURCE[0]}")/stored_tree.bash"

SECRET='open sesame'
# 45 characters: longer than 32, so the older derivation changes its own seed.
LONG_SECRET='a passphrase of well over thirty-two letters'

# make_secret_tree DIR: text that compresses, random bytes, empty files and
# folders, a read-only file and names outside ASCII.
make_secret_tree() {
  local dir=$1
  mkdir -p "$dir/text" "$dir/empty folder" "$dir/nested/empty/deeper" "$dir/Папка"
  seq 1 40000 > "$dir/text/numbers.txt"
  for i in 1 2 3; do sed -n "$((i * 100)),+400p" "$dir/text/numbers.txt" > "$dir/text/part$i.txt"; done
  : > "$dir/empty.txt"
  : > "$dir/nested/zero"
  printf 'do not change me\n' > "$dir/read-only.txt"
  printf 'unicode\n' > "$dir/Ünïcødé ✓ 文字.txt"
  head -c 300000 /dev/urandom > "$dir/Папка/random.bin"
  touch -d '2003-04-05 06:07:08.123456789' "$dir/read-only.txt"
  touch -d '1999-12-31 23:59:59.5' "$dir/Папка/random.bin"
  chmod a-w "$dir/read-only.txt"
}

# name|switches|password: stored, LZ and PPM, solid, both derivations, with
# and without salt, encrypted headers, and a long password.
ENCRYPTED_VARIANTS=(
  "stored36|-m0|$SECRET"
  "stored29-nosalt|-m0 -ev29 -ns|$SECRET"
  "lz36|-m3 -mc=lz|$SECRET"
  "ppm29|-m3 -mc=ppm -ev29|$SECRET"
  "solid36|-m3 -s|$SECRET"
  "headers36|-m3 -hp|$SECRET"
  "headers29-long|-m3 -hp -ev29|$LONG_SECRET"
  "long29-solid|-m3 -s -ev29 -ns|$LONG_SECRET"
)

# pack_encrypted NAME SWITCHES PASSWORD MODULE SETUP: the password is piped,
# as a script would give it.
pack_encrypted() {
  local name=$1 switches=$2 password=$3 module=$4 setup=$5
  # shellcheck disable=SC2086 # the switches are words
  printf '%s\n' "$password" | "$ZEQPACK" a -p $switches -sfx "$module" "$setup" "$T/tree/." \
    > "$T/pack-$name.log" || fail "zeqpack a -p $switches failed"
}
