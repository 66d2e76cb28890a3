# Sourced by scan.sh and scan-1m.sh: the scan's peers given the cleaner's 23
# patterns, the scan itself, and the arithmetic of alternating runs.
patterns=('*.tmp' '*.gid' '*.old' '*.??$' '*.~*' '*.bak' 'chklist.*' 'chk.*' '*.ftg' '*.fts' '~*.*' '*._mp'
          '*.syd' '*.wbk' '*.xlx' '*.cdr_' '*.#Res' '*.$$$' '*.@@@' '*.---' 'mscreate.dir' '0???????.nch' '~hh')
find_expr=()
for p in "${patterns[@]}"; do find_expr+=(-o -iname "$p"); done
find_expr=("${find_expr[@]:1}")
# The wildcards as one regular expression: `*` any run, `?` one character.
regex=$(printf '%s\n' "${patterns[@]}" | sed -e 's/[][\\.^$+(){}|]/\\&/g' -e 's/\*/.*/g' -e 's/?/./g' | paste -sd'|')
regex="(?s)^(?:$regex)\$"

run_find() { find "$1" -xdev -mindepth 1 -name '.*' -prune -o ! -type d ! -type l \( "${find_expr[@]}" \) -print; }
run_fd() { fdfind --type f --one-file-system --ignore-case --no-ignore "$regex" "$1"; }
# run_ours TREE OUT [ARGS]: the cleaner's scan of TREE as drive C:, its entries to OUT.
run_ours() { local tree=$1 out=$2; shift 2; ZELKO_DRIVE_C="$tree" "$root/build/bench/bench_scan" "$out" "$@"; }
seconds() {  # runs "$@" with its output to the file named first; prints its wall time
  local out=$1 s e; shift
  s=$(date +%s%N); "$@" >"$out"; e=$(date +%s%N)
  awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f", (b - a) / 1e9}'
}
field() { awk -v k="$1" '$1 == k {print $2}'; }  # the value of one "key value" line
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%s to %s", a[1], a[NR]}'; }
# Per-run ratios of the arrays named: "median lowest highest".
ratios() {
  local -n num=$1 den=$2
  for i in "${!num[@]}"; do awk -v a="${num[$i]}" -v b="${den[$i]}" 'BEGIN {printf "%.3f\n", a / b}'; done |
    sort -g | awk '{a[NR]=$1} END {printf "%.2f %.2f %.2f", a[int((NR+1)/2)], a[1], a[NR]}'
}
# same_files TREE OURS PEER...: the scan's entries (drive form) and each peer's paths name the same files.
same_files() {
  local tree=$1 ours=$2 peer; shift 2
  sed 's|^C:||; s|\\|/|g' "$ours" | sort -u >"$ours.set"
  for peer in "$@"; do
    sed "s|^$tree||" "$peer" | sort -u >"$peer.set"
    if ! cmp -s "$ours.set" "$peer.set"; then
      echo "the scan and $(basename "$peer") disagree:"; diff "$ours.set" "$peer.set" | head -20; return 1
    fi
  done
}
load_line() { echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"; }
