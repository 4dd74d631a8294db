#!/usr/bin/env bash
# AES-128-CBC decryption of 1 GB against "openssl enc -d -aes-128-cbc",
# one key derivation against the same SHA-1 work with OpenSSL, and
# "installer /s" of a 200 MB stored file encrypted against the same file
# unencrypted. CPU seconds, median of three rounds taken in turn.
# Usage: crypto_bench.sh AES_CBC_DECRYPT KEY_DERIVATION_BENCH ZEQSFX ZEQPACK WORKDIR
set -euo pipefail
decrypt=$1 kdf=$2 zeqsfx=$3 zeqpack=$4 work=$5
source "$(dirname "$0")/../lib.sh"

rm -rf "$work"
mkdir -p "$work"
key=000102030405060708090a0b0c0d0e0f
iv=f0e0d0c0b0a090807060504030201000
head -c $((1 << 30)) /dev/urandom > "$work/cipher.bin"

# Same output from both on a part of the data.
head -c $((64 << 20)) "$work/cipher.bin" > "$work/part.bin"
cmp <("$decrypt" $key $iv < "$work/part.bin") \
  <(openssl enc -d -aes-128-cbc -nopad -K $key -iv $iv -in "$work/part.bin") ||
  { echo "decryptions differ" >&2; exit 1; }

median() { LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratios=()
for round in 1 2 3; do
  a=$(cpu_seconds /dev/null "$decrypt" $key $iv < "$work/cipher.bin")
  b=$(cpu_seconds /dev/null openssl enc -d -aes-128-cbc -nopad -K $key -iv $iv -in "$work/cipher.bin")
  echo "round $round: module $a s, openssl $b s" >&2
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b / a }')")
done
echo "AES-128-CBC decryption of 1 GiB: openssl time / module time = $(printf '%s\n' "${ratios[@]}" | median) (goal >= 0.5)"
rm -f "$work/cipher.bin" "$work/part.bin"

"$kdf" 21

# Extraction: one 200 MB stored file, encrypted and plain.
mkdir -p "$work/src"
head -c $((200 * 1000 * 1000)) /dev/urandom > "$work/src/big.bin"
"$zeqpack" a -m0 -sfx "$zeqsfx" "$work/plain" "$work/src/." > /dev/null
printf 'bench secret\n' | "$zeqpack" a -m0 -p -sfx "$zeqsfx" "$work/secret" "$work/src/." > /dev/null
cat "$work/plain" "$work/secret" > /dev/null
run_plain() { rm -rf "$work/out"; mkdir "$work/out"; (cd "$work/out" && "$work/plain" /s); }
run_secret() {
  rm -rf "$work/out"; mkdir "$work/out"
  (cd "$work/out" && printf 'bench secret\n' | "$work/secret" /s)
}
ratios=()
for round in 1 2 3; do
  a=$(cpu_seconds /dev/null run_secret)
  cmp -s "$work/src/big.bin" "$work/out/big.bin" || { echo "encrypted extraction differs" >&2; exit 1; }
  b=$(cpu_seconds /dev/null run_plain)
  echo "round $round: encrypted $a s, plain $b s" >&2
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", b / a }')")
done
echo "installer /s of a 200 MB stored file: plain time / encrypted time = $(printf '%s\n' "${ratios[@]}" | median) (goal >= 0.8)"
rm -rf "$work"
