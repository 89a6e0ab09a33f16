#!/usr/bin/env bash
# The crash sweep: runs each program that writes files under strace, and in
# each case kills the run (SIGKILL) or makes one system call fail at one of
# its invocations, then checks what the run left against what its manual
# page promises. README.md beside this script tells the cases and checks.
#
#   tests/crash/run.sh [--quick] [--stride N] [--jobs N] [--work DIR] [--only SCENARIO]... BUILD_DIR
#
# Status 0: no finding; 1: findings (listed) or a harness failure; 77: the
# sweep cannot run here (strace missing or not allowed to trace), with the
# reason; under CI a missing strace fails instead, as CI installs it.
set -euo pipefail

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
usage() {
  echo "usage: $0 [--quick] [--stride N] [--jobs N] [--work DIR] [--only SCENARIO]... BUILD_DIR" >&2
  exit 1
}

# The system calls made to fail, each with its error; a run is killed at
# each of them too. ftruncate empties an old file longer than the new bytes
# before they are written over it: a kill there, and at the write after it,
# tells whether a stop can leave new bytes over an old tail.
syscalls=(write openat fsync rename renameat renameat2 close ftruncate)
declare -A error_of=([write]=ENOSPC [openat]=EMFILE [fsync]=EIO [rename]=EIO [renameat]=EIO
  [renameat2]=EIO [close]=EIO [ftruncate]=EIO)
scenarios=(split-new split-over rebuild-new rebuild-force merge-new merge-force merge-undecided
  map-new map-over)

# Sets, for scenario $1, the program and its arguments, its standard input,
# the outputs it renames into place (in the folder it runs in) and the
# folders and files it writes in place.
scenario() {
  renamed=() in_place=() input=/dev/null
  case $1 in
    split-*) program=quarnix3 args=(d.raw) input=$fixtures/enter in_place=(_d.raw d.raw.log) ;;
    rebuild-new) program=quarnix3-rebuild args=(-o out.raw d.raw) renamed=(out.raw) ;;
    rebuild-force) program=quarnix3-rebuild args=(--force -o out.raw d.raw) renamed=(out.raw) ;;
    merge-new) program=quarnix3-merge args=(-o out.raw r1.raw r2.raw r3.raw) renamed=(out.raw) ;;
    merge-force) program=quarnix3-merge args=(--force -o out.raw r1.raw r2.raw r3.raw) renamed=(out.raw) ;;
    # Two reads that differ: bytes without a majority, so OUT is never written.
    merge-undecided) program=quarnix3-merge args=(-o out.raw r1.raw r2.raw) renamed=(out.raw) ;;
    map-*)
      program=quarnix3-map args=(--svg map.svg --manifest map.sha256 --superseded old --free free d.raw)
      renamed=(map.svg map.sha256) in_place=(old free) ;;
    *) echo "crash sweep: no scenario $1" >&2; exit 1 ;;
  esac
}

# Sets the statuses of $program, as its manual page gives them, each set
# written " 0 1 ": complete (all done: every output new, the report whole),
# after (every output written, then the report or the close of standard
# output failed), untouched (every output as it was), partial (each output
# old or new, a file written in place possibly short). The map gives 3 as
# the others do, should its report fail once its outputs are in place.
statuses() {
  case $program in
    quarnix3) complete=" 0 " after=" " untouched=" " partial=" 1 " ;;
    quarnix3-rebuild) complete=" 0 " after=" 3 " untouched=" 1 2 " partial=" " ;;
    quarnix3-merge) complete=" 0 1 " after=" 3 " untouched=" 2 " partial=" " ;;
    quarnix3-map) complete=" 0 " after=" 3 " untouched=" 2 " partial=" 1 " ;;
  esac
}

# Writes the little-endian 32-bit header entry $3 at offset $2 of file $1.
set_entry() {
  printf '%b' "$(printf '\\x%02x\\x%02x\\x00\\x00' $(($3 & 255)) $(($3 >> 8)))" |
    dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none
}

# Overwrites $3 bytes at offset $2 of file $1 with the letter x.
scribble() { head -c "$3" /dev/zero | tr '\0' x | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none; }

# Fills every file of folder $1 with old bytes, by turns as long as the new
# file, longer and shorter, so that a write over each kind is met.
make_old_files() {
  local turn=0 file length
  for file in "$1"/*; do
    case $((turn++ % 3)) in
      0) length=$(stat -c %s "$file") ;;
      1) length=1536 ;;
      2) length=100 ;;
    esac
    head -c "$length" /dev/zero | tr '\0' o >"$file"
  done
}

# Runs the build's program $1, standard input $2, on the remaining
# arguments in the current folder, untraced.
run_plain() {
  local program=$1 input=$2
  shift 2
  timeout -k 10 60 "$build/$program" "$@" <"$input"
}

# Lists the regular files under folder $1 as "md5 path", and anything that
# is neither a file nor a folder as "other path".
listing() {
  (cd "$1" && find . -type f -print0 | xargs -0 -r md5sum | sed 's#  \./# #' &&
    find . ! -type f ! -type d -printf 'other %P\n') | sort -k2
}

# The dump: one whole unit and a cut one. Numbers 0007 (blocks 1, 2 and 8 of
# the first unit), 0003 and 0005 recur, the last kept in the cut block, so
# that the split writes earlier copies first; every 64th block is free and
# holds data. Beside it, its split and the map's copies of the blocks the
# split drops (earlier/).
make_dump_fixture() {
  mkdir -p "$fixtures/dump" && cd "$fixtures/dump"
  "$build/make_dump" d.raw 1 3000 >/dev/null
  set_entry d.raw 0x4 7 && set_entry d.raw 0x8 7
  set_entry d.raw 0x40004 3 && set_entry d.raw 0x40008 5
  run_plain quarnix3 "$fixtures/enter" d.raw >/dev/null
  run_plain quarnix3-map /dev/null --superseded earlier d.raw >/dev/null
  rm d.raw.log
}

# Makes scenario $1's folder as it is before the run: $fixtures/$1/before.
make_before() {
  local before=$fixtures/$1/before dump=$fixtures/dump
  mkdir -p "$before" && cd "$before"
  case $1 in
    split-new | map-new) cp "$dump/d.raw" . ;;
    split-over)
      cp -r "$dump/d.raw" "$dump/_d.raw" . && make_old_files _d.raw
      echo old >_d.raw/_00080000  # a header of a longer dump, which stays
      echo old >d.raw.log ;;
    rebuild-*)
      cp -r "$dump/d.raw" "$dump/_d.raw" . && scribble _d.raw/0010 16 4
      if [[ $1 == rebuild-force ]]; then head -c 4000 /dev/zero | tr '\0' o >out.raw; fi ;;
    merge-*)
      cp "$dump/d.raw" r1.raw && cp r1.raw r2.raw && scribble r2.raw 0x4410 4
      if [[ $1 != merge-undecided ]]; then cp r1.raw r3.raw && scribble r3.raw 0x40810 2; fi
      if [[ $1 == merge-force ]]; then head -c 4000 /dev/zero | tr '\0' o >out.raw; fi ;;
    map-over)
      cp "$dump/d.raw" . && scenario map-over
      run_plain "$program" /dev/null "${args[@]}" >/dev/null  # the names it writes, made old below
      echo old >map.svg && head -c 70000 /dev/zero | tr '\0' o >map.sha256
      make_old_files old && make_old_files free
      echo old >old/0000@00000000 ;;  # a name the map does not write, which stays
  esac
}

# Runs $program on its arguments in folder $1, traced, with the trace, the
# standard output and error and the process id in the folder above it. $2
# "every" traces every call, "output" only the calls on the renamed outputs,
# their temporary files, their folder and the standard output and error;
# $3 the calls, $4 the injection, if any. Returns the program's status.
traced_run() {
  local beside
  beside=$(cd "$1/.." && pwd -P)
  (cd "$1" && exec env OUTPUTS="${renamed[*]}" MODE="$2" CALLS="$3" INJECT="$4" BESIDE="$beside" \
    timeout -k 10 60 bash -c "$launcher" launcher "$build/$program" "${args[@]}" \
    <"$input" >"$beside/stdout" 2>"$beside/stderr")
}
# strace -D runs the program as this very process, so that its id, and with
# it the names of its temporary files, are known before it starts. The
# descriptors the harness was given are closed first: the program gets its
# standard three alone.
# shellcheck disable=SC2016  # expanded by the launching shell
launcher='
  echo $$ >"$BESIDE/pid"
  for fd in /proc/$$/fd/*; do fd=${fd##*/}; if ((fd > 2)); then eval "exec $fd>&-"; fi; done
  here=$(pwd -P) filter=()
  if [[ $MODE == output ]]; then
    for name in $OUTPUTS; do
      for path in "$name" ".$name.$$.0.tmp"; do filter+=(-P "$path" -P "$here/$path"); done
    done
    filter+=(-P . -P "$here" -P "$BESIDE/stdout" -P "$BESIDE/stderr")
  fi
  exec strace -D -f --quiet=all -y -o "$BESIDE/trace" "${filter[@]}" -e trace="$CALLS" ${INJECT:+--inject="$INJECT"} "$@"'

# Runs scenario $1 plainly from its folder as it was before: after/, with
# its report and status; then counts its calls and lists its candidates.
make_reference() {
  scenario "$1"
  local dir=$fixtures/$1 status=0 mode
  cp -a "$dir/before" "$dir/after"
  (cd "$dir/after" && run_plain "$program" "$input" "${args[@]}" >../stdout 2>../stderr) || status=$?
  echo "$status" >"$dir/status"
  listing "$dir/before" >"$dir/before.list"
  listing "$dir/after" >"$dir/after.list"
  for mode in every output; do count_calls "$dir" "$mode"; done
  list_candidates "$dir"
}

# Runs the scenario traced in mode $2, from folder $1's before/, to find how
# often each thread makes each system call: $1/counts.MODE, lines "call
# invocations [those on standard output or error, comma-separated]".
count_calls() {
  mkdir -p "$1/count" && cp -a "$1/before" "$1/count/dir"
  traced_run "$1/count/dir" "$2" "$(IFS=,; echo "${syscalls[*]}")" "" || true
  awk '/^[0-9]+ +[a-z0-9_]+\(/ {
      call = $2; sub(/\(.*/, "", call)
      if (++count[$1, call] > most[call]) most[call] = count[$1, call]
      if ($2 ~ /^[a-z0-9_]+\([12]</) streams[call] = (call in streams ? streams[call] "," : "") count[$1, call]
    }
    END { for (call in most) print call, most[call], streams[call] }' "$1/count/trace" >"$1/counts.$2"
  rm -rf "$1/count"
}

# Lists in $1/candidates, "path md5 file", what a file written in place may
# hold besides its old bytes: its new ones and, for the split, an earlier
# copy of its number.
list_candidates() {
  local dir=$1 path
  for path in "${in_place[@]}"; do
    (cd "$dir/after" && find "$path" -type f -exec md5sum {} + | awk -v dir="$dir/after" '{ print $2, $1, dir "/" $2 }')
  done >"$dir/candidates"
  if [[ $program == quarnix3 ]]; then
    (cd "$fixtures/dump/earlier" && md5sum -- * |
      awk -v dir="$PWD" '{ print "_d.raw/" substr($2, 1, 4), $1, dir "/" $2 }') >>"$dir/candidates"
  fi
}

# Checks that the plain run did what the scenario expects of it, so that a
# broken fixture is not taken for a finding, and holds it to the cases'
# rules: the inputs unchanged, no temporary file left.
check_reference() {
  scenario "$1"
  statuses
  local dir=$fixtures/$1 status left
  status=$(<"$dir/status")
  [[ $complete == *" $status "* || ($1 == merge-undecided && $status == 2) ]] ||
    { echo "crash sweep: the plain run of $1 ended with status $status:" >&2; cat "$dir/stderr" >&2; exit 1; }
  [[ -s $dir/counts.every && -s $dir/counts.output ]] ||
    { echo "crash sweep: a traced run of $1 made no call" >&2; exit 1; }
  left=$(classify "$dir/after" "$1" | grep -v '^STATE ' || true)
  [[ -z $left ]] || { echo "crash sweep: the plain run of $1 left:"$'\n'"$left" >&2; exit 1; }
}

# Prints the cases of scenario $1, "scenario mode call kind invocation":
# every invocation of a call on an output; of every call, all of them too,
# or with a stride the first, every stride-th and the last. Each write to
# standard output or error is also met by a closed pipe (kind pipe).
list_cases() {
  local mode call most streams n
  for mode in every output; do
    while read -r call most streams; do
      for ((n = 1; n <= most; n++)); do
        if [[ $mode == output ]] || ((stride == 1 || (n - 1) % stride == 0 || n == most)); then
          echo "$1 $mode $call error $n"
          echo "$1 $mode $call kill $n"
        fi
      done
      if [[ $mode == output && $call == write ]]; then
        for n in ${streams//,/ }; do echo "$1 $mode $call pipe $n"; done
      fi
    done <"$fixtures/$1/counts.$mode"
  done
}

# Sorts what folder $1 holds after a run of scenario $2 into findings
# (WRONG), files written in place to check for being short (SHORT, with the
# files whose start they may hold), temporary files (TEMPORARY), and a last
# line "STATE all_new all_old".
classify() {
  local dir=$fixtures/$2 rules
  rules=$(for path in "${renamed[@]}"; do echo "renamed $path"; done
    for path in "${in_place[@]}"; do echo "inplace $path"; done)
  listing "$1" | awk -v rules="$rules" '
    # A path is a renamed output, its temporary file beside it
    # (.NAME.PID.N.tmp), a file written in place or in a folder written in
    # place, or else an input, which no run may change.
    function owner(path,   name, temporary) {
      for (name in kind) {
        if (path == name || (kind[name] == "inplace" && index(path, name "/") == 1)) return kind[name]
        temporary = name; gsub(/\./, "\\.", temporary)
        if (kind[name] == "renamed" && path ~ ("^\\." temporary "\\.[0-9]+\\.[0-9]+\\.tmp$")) return "temporary"
      }
      return ""
    }
    BEGIN {
      n = split(rules, line, "\n")
      for (i = 1; i <= n; i++) { split(line[i], field, " "); kind[field[2]] = field[1] }
    }
    FILENAME == ARGV[1] { before[$2] = $1; paths[$2]; next }
    FILENAME == ARGV[2] { after[$2] = $1; paths[$2]; next }
    FILENAME == ARGV[3] { candidate[$1, $2]; files[$1] = files[$1] " " $3; next }
    { left[$2] = $1; paths[$2] }
    END {
      all_new = 1; all_old = 1
      for (path in paths) {
        what = owner(path)
        was = path in before; is = path in left; will = path in after
        if (is && left[path] == "other") { print "WRONG", path ": not a regular file"; continue }
        if (what == "temporary") { if (is) print "TEMPORARY", path; continue }
        old = is ? was && left[path] == before[path] : !was
        new = is ? will && left[path] == after[path] : !will
        if (!old) all_old = 0
        if (!new) all_new = 0
        if (what == "") {
          if (!old) print "WRONG", path ": " (!is ? "removed" : was ? "changed" : "made") ", though the run only reads the inputs"
          continue
        }
        if (old || new) continue
        if (what == "renamed" || !is) { print "WRONG", path ": " (is ? "neither as it was nor new" : "removed"); continue }
        if ((path, left[path]) in candidate) continue  # an earlier copy of its number
        if (path in files) print "SHORT", path files[path]
        else print "WRONG", path ": made, though the run does not write it"
      }
      print "STATE", all_new, all_old
    }' "$dir/before.list" "$dir/after.list" "$dir/candidates" -
}

# Whether file $1 is short: a proper prefix of one of the other files, the
# bytes it is due or an earlier copy of its number.
is_short() {
  local file=$1 size candidate
  shift
  size=$(stat -c %s "$file")
  for candidate; do
    (($(stat -c %s "$candidate") > size)) && cmp -s -n "$size" "$file" "$candidate" && return 0
  done
  return 1
}

# The trace's line of invocation $3 of call $2 (the first thread's to reach
# it), cut short: what the case hit.
invocation() {
  awk -v call="$2" -v n="$3" '
    $2 ~ ("^" call "\\(") && ++count[$1] == n { print substr($0, 1, 160); exit }' "$1"
}

# Runs one case: scenario $1, mode $2, call $3, kind $4, at invocation $5
# of that call in each thread: an error, a kill, or a closed pipe (the
# write fails with EPIPE and SIGPIPE is raised, as when the reader is gone). Prints its findings, one line
# each, and keeps the case's folder where there are any.
run_case() {
  scenario "$1"
  statuses
  local id="$1 $2 $3 $4 $5" case=$work/cases/$1.$2.$3.$4.$5 dir=$fixtures/$1 status=0 inject
  local found=() temporaries=() files=() kind path rest all_new=0 all_old=0 pid hit line
  case $4 in
    error) inject=$3:error=${error_of[$3]}:when=$5 ;;
    kill) inject=$3:signal=KILL:when=$5 ;;
    pipe) inject=$3:error=EPIPE:signal=PIPE:when=$5 ;;
  esac
  rm -rf "$case" && mkdir -p "$case" && cp -a "$dir/before" "$case/dir"
  { traced_run "$case/dir" "$2" "$3" "$inject" || status=$?; } 2>/dev/null  # no "Killed" line
  pid=$(<"$case/pid")
  hit=$(invocation "$case/trace" "$3" "$5")
  [[ $(head -c 7 "$case/stderr") != "strace:" ]] || found+=("the harness failed: $(head -1 "$case/stderr")")
  while read -r kind path rest; do
    case $kind in
      WRONG) found+=("$path $rest") ;;
      SHORT) read -ra files <<<"$rest" && is_short "$case/dir/$path" "${files[@]}" || found+=("$path: neither old, new, an earlier copy nor short") ;;
      TEMPORARY) temporaries+=("$path") ;;
      STATE) all_new=$path all_old=$rest ;;
    esac
  done < <(classify "$case/dir" "$1")
  check_status "$4"
  check_temporaries "$4"
  if ((${#found[@]})); then
    for line in "${found[@]}"; do echo "$id: status $status: $line [$hit]"; done
  else
    rm -rf "$case"
  fi
}

# Adds to `found` what the case's status says that its outputs deny; $1 is
# the case's kind.
check_status() {
  local whole
  whole=$(<"$dir/status")
  if [[ $status == 124 ]]; then
    found+=("did not end within 60 s")
  elif [[ $1 == kill && $status == 137 || $1 == pipe && $status == 141 ]]; then
    :  # killed, or ended by the closed pipe: each output old or new, as checked
  elif [[ $status == 127 ]] && grep -q 'error while loading shared libraries' "$case/stderr"; then
    ((all_old)) || found+=("did not start, yet an output changed")
  elif [[ $complete == *" $status "* ]]; then
    ((all_new)) || found+=("an output is not the new one")
    [[ $status == "$whole" ]] || found+=("a whole run's status is $whole")
    cmp -s "$case/stdout" "$dir/stdout" || found+=("the report is not a whole run's")
  elif [[ $after == *" $status "* ]]; then
    # The map puts its picture and its manifest in place one after the
    # other: a failure between them leaves one new and the other old.
    ((!all_old)) || found+=("written before the failure, says the status, yet every output is as it was")
  elif [[ $untouched == *" $status "* ]]; then
    ((all_old)) || found+=("as it was, says the status, yet an output changed")
  elif [[ $partial != *" $status "* ]]; then
    found+=("a status the manual page does not give")
  fi
}

# No temporary file outlives a run that ends, whatever the state of its
# standard output: a closed pipe included. A killed run may leave one per
# output: its own (.NAME.PID.N.tmp, PID the run's), holding the start of
# the new bytes. $1 is the case's kind.
check_temporaries() {
  local temporary name number owners=" "
  for temporary in ${temporaries[@]+"${temporaries[@]}"}; do
    if [[ $1 != kill || $status != 137 ]]; then
      found+=("left its temporary file $temporary ($(stat -c %s "$case/dir/$temporary") bytes)")
      continue
    fi
    name=${temporary#.} name=${name%.*.*.tmp} number=${temporary%.*.tmp} number=${number##*.}
    [[ $number == "$pid" ]] || found+=("$temporary: a temporary file that is not the run's (pid $pid)")
    [[ $owners != *" $name "* ]] || found+=("$temporary: a second temporary file of $name")
    owners+="$name "
    if [[ -f $dir/after/$name ]] &&
      ! cmp -s -n "$(stat -c %s "$case/dir/$temporary")" "$case/dir/$temporary" "$dir/after/$name"; then
      found+=("$temporary: holds other bytes than the start of the new $name")
    fi
  done
}

if [[ ${1-} == --case ]]; then
  build=$CRASH_BUILD work=$CRASH_WORK fixtures=$CRASH_WORK/fixtures
  shift
  # A result appears only once its case has run through: a case that stops
  # on an error leaves none, and the sweep fails for it.
  while (($#)); do
    result=$work/results/$1.$2.$3.$4.$5
    run_case "$@" >"$result.part"
    mv "$result.part" "$result"
    shift 5
  done
  exit 0
fi

quick=0 stride='' jobs='' work='' only=()
while (($#)); do
  case $1 in
    --quick) quick=1 ;;
    --stride) stride=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --work) work=$2; shift ;;
    --only) only+=("$2"); shift ;;
    -*) usage ;;
    *) [[ -z ${build-} ]] || usage; build=$(cd "$1" && pwd -P) ;;
  esac
  shift
done
stride=${stride:-$((quick ? 50 : 1))} jobs=${jobs:-$((quick ? 4 : 8))}
[[ -n ${build-} && $stride -ge 1 && $jobs -ge 1 ]] || usage
((${#only[@]} == 0)) || scenarios=("${only[@]}")
work=${work:-$build/crash-sweep}

# CI installs strace, so there a missing one fails; a system that does not
# let strace trace (no ptrace in a container) skips, in CI as elsewhere.
skip() { echo "crash sweep skipped: $1"; exit 77; }
if ! command -v strace >/dev/null; then
  [[ -z ${CI+set} ]] || { echo "crash sweep: strace is not installed" >&2; exit 1; }
  skip "strace is not installed"
fi
if ! why=$(strace -D -f -qq -o /dev/null true </dev/null 2>&1); then
  skip "strace cannot trace here: $(head -1 <<<"$why")"
fi
for program in quarnix3 quarnix3-map quarnix3-rebuild quarnix3-merge make_dump; do
  [[ -x $build/$program ]] || { echo "crash sweep: $build/$program is missing" >&2; exit 1; }
done

start=$SECONDS
rm -rf "$work" && mkdir -p "$work/cases" "$work/results"
work=$(cd "$work" && pwd -P) fixtures=$work/fixtures
mkdir -p "$fixtures" && echo >"$fixtures/enter"
make_dump_fixture
for name in "${scenarios[@]}"; do
  make_before "$name"
  make_reference "$name"
  check_reference "$name"
done
for name in "${scenarios[@]}"; do list_cases "$name"; done >"$work/cases.txt"

export CRASH_BUILD=$build CRASH_WORK=$work
xargs -P "$jobs" -n 50 "$self" --case <"$work/cases.txt"
cases=$(wc -l <"$work/cases.txt")
[[ $(find "$work/results" -type f ! -name '*.part' | wc -l) == "$cases" ]] ||
  { echo "crash sweep: not every case ran through" >&2; exit 1; }
findings=$(find "$work/results" -type f -exec cat {} + | sort -V)
echo "crash sweep: $cases cases (stride $stride) in $((SECONDS - start)) s"
if [[ -n $findings ]]; then
  echo "$findings"
  echo "crash sweep: findings: $(wc -l <<<"$findings"); their cases' folders are in $work/cases"
  exit 1
fi
