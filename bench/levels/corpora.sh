# make_corpus NAME OUT: builds one of the corpora (text, exe, mixed) from this
# machine's files unless OUT exists already. Sourced by the bench scripts;
# needs $here (bench/levels) and bench/lib.sh sourced.
make_corpus() {
  local name=$1 out=$2
  [ -s "$out" ] && return
  case $name in
    text) text_corpus 50331648 "$out" ;;
    exe) exe_corpus 50331648 "$out" ;;
    mixed) sh "$here/../corpus.sh" "$out" 100 > /dev/null ;;
  esac
}
