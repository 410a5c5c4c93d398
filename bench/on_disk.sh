# shellcheck shell=bash disable=SC2154  # the options and paths are bench/run's
# The part of bench/run that measures on an emulated disk (--disk PROFILE):
# sourced by it after the native build, with its options, make_folder,
# median and ratio. Every run is cold: the archives' folder is shown afresh
# through bench_slowdisk, mounted for that run alone, so that nothing of the
# view is cached and every read pays the emulated disk; the mount also gives
# the run's requests, bytes and most requests in flight. The folder itself is
# kept in the page cache, so that the emulated disk is the only one paid: a
# cold folder would add the real disk's latency to every emulated read. A and
# B replace their index files through the view; the disk times reads only.

# 10 archives of 500 to 1 500 entries, about 633 MB and 10 000 entries.
disk_args=(--archives 10 --entries 500 1500 --bytes 633000000)
[ "$quick" -eq 1 ] && disk_args=(--archives 3 --entries 20 60 --bytes 3000000)

if [ ! -w /dev/fuse ]; then
  echo "bench/run: --disk needs FUSE, and /dev/fuse is not there or not writable" >&2
  exit 1
fi
data=$(realpath "$data")
shown="$data/disk"
view="$data/disk-view"
stats="$data/disk-stats"
results="$data/disk-results"
daemon=""

# Unmounts the view and stops the Wine server if a run left them, then
# removes what this script made unless --keep.
finish() {
  if [ -n "$daemon" ]; then
    fusermount3 -u -z "$view" 2>/dev/null || kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  [ "$wine" -eq 0 ] || wineserver -k 2>/dev/null || true
  if [ "$keep" -eq 0 ]; then
    rm -rf "$shown" "$stats" "$results"
    rmdir "$view" "$data" 2>/dev/null || true
  fi
}
trap finish EXIT

if [ "$wine" -eq 1 ]; then
  scripts/deps windows
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j"${BENCH_JOBS:-2}" --target bigindex >/dev/null
  exe=$PWD/build/mingw/bigindex.exe
  # The prefix scripts/test-windows makes, quiet; its server kept running
  # throughout, so that no run pays for starting it (one already running,
  # say from a test, serves as well).
  export WINEPREFIX=$PWD/build/mingw/wine-prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
  [ -f "$WINEPREFIX/system.reg" ] || timeout 300 wineboot -i >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1 || true
  wine "$exe" --version >/dev/null  # the first program after the server starts loads more
fi

# A disk that takes no time: what is left is the view's own cost, FUSE's
# round trip for each request, which Wine's many lookups and listings of the
# folder make larger than the native build's.
instant=4096,0.001,1000000

make_folder "$shown" "${disk_args[@]}"
mkdir -p "$view"
: >"$results"

# mount_disk PROFILE
mount_disk() {
  "$tools/bench_slowdisk" --disk "$1" --stats "$stats" "$shown" "$view" 2>/dev/null &
  daemon=$!
  for ((tries = 0; tries < 500; ++tries)); do
    mountpoint -q "$view" && return
    sleep 0.02
  done
  echo "bench/run: bench_slowdisk did not mount $view" >&2
  exit 1
}

unmount_disk() {
  fusermount3 -u "$view"
  wait "$daemon"
  daemon=""
}

# measure_on_disk LABEL COMMAND...: one cold run on the emulated disk,
# appended to results as "LABEL cold SECONDS PEAK_KIB requests N bytes N
# most_in_flight N".
measure_on_disk() {
  local label="$1" timing
  shift
  "$tools/bench_read_all" "$shown" >/dev/null
  mount_disk "${profile:-$disk}"
  timing=$("$tools/bench_measure" "$@")
  unmount_disk
  echo "$label cold $timing $(cat "$stats")" >>"$results"
}

# measure_off_disk LABEL COMMAND...: a run that reads nothing of the folder.
measure_off_disk() {
  local label="$1"
  shift
  echo "$label cold $("$tools/bench_measure" "$@") requests 0 bytes 0 most_in_flight 0" >>"$results"
}

programs="A, B, C"
[ "$wine" -eq 1 ] && programs="A, A under Wine, Wine's start-up, A under Wine on an instant disk, B, C"
echo "measuring on the emulated disk $disk: $reps repetitions of $programs" >&2
for ((rep = 1; rep <= reps; ++rep)); do
  measure_on_disk A "$bin/bigindex" --no-window "$view"
  if [ "$wine" -eq 1 ]; then
    measure_on_disk W wine "$exe" --no-window "Z:${view//\//\\}"
    measure_off_disk V wine "$exe" --version
    profile=$instant measure_on_disk I wine "$exe" --no-window "Z:${view//\//\\}"
  fi
  measure_on_disk B "$tools/bench_limit" "$view"
  measure_on_disk C "$tools/bench_read_all" "$view"
done

case "$disk" in
  hdd) description="one head serving in C-LOOK order, 7 200 rpm, 160 MB/s" ;;
  sata) description="8 channels, 90 us, 530 MB/s" ;;
  nvme) description="32 channels, 70 us, 3 000 MB/s" ;;
  *) IFS=, read -r channels microseconds megabytes <<<"$disk"
     description="$channels channels, $microseconds us, $megabytes MB/s" ;;
esac
read -r _ archives _ entries _ examined _ < <("$tools/bench_limit" "$shown" --read-only)
printf 'Emulated disk %s (%s); cold, median of %d runs\n' "$disk" "$description" "$reps"
awk -v archives="$archives" -v entries="$entries" -v examined="$examined" \
  -v bytes="$(du -sb --exclude='*.bh' --exclude=fifa.fat "$shown" | cut -f1)" 'BEGIN {
  printf "Folder: %d archives, %d entries (%d examined), %.0f MB\n\n", archives, entries, examined, bytes / 1e6
}'
printf '%-44s %9s %9s %9s %10s\n' "" "time (s)" requests "MB read" "in flight"
row() {
  printf '%-44s %9.3f %9d %9.1f %10d\n' "$2" "$(median "$1" cold)" "$(median "$1" cold requests)" \
    "$(awk -v b="$(median "$1" cold bytes)" 'BEGIN { print b / 1e6 }')" \
    "$(median "$1" cold most_in_flight)"
}
row A "A  bigindex --no-window"
if [ "$wine" -eq 1 ]; then
  row W "A  bigindex.exe --no-window, under Wine"
  beyond_start=$(awk -v w="$(median W cold)" -v v="$(median V cold)" 'BEGIN { print w - v }')
  printf '%-44s %9.3f\n' "   Wine's start-up (bigindex.exe --version)" "$(median V cold)"
  printf '%-44s %9.3f\n' "   bigindex.exe beyond Wine's start-up (W)" "$beyond_start"
  row I "   the same on a disk that takes no time"
fi
row B "B  bench_limit"
row C "C  bench_read_all (every byte)"
echo

# ratio_row TEXT A B SATA_TARGET HDD_TARGET: A/B, with the target of the
# profile measured.
ratio_row() {
  local target=""
  [ "$disk" = sata ] && target=$4
  [ "$disk" = hdd ] && target=$5
  printf '%-44s %9s%s\n' "$1" "$(ratio "$2" "$3")" "${target:+   $target}"
}
ratio_row "A/B" "$(median A cold)" "$(median B cold)" "target <= 1.2" ""
ratio_row "A/C" "$(median A cold)" "$(median C cold)" "target <= 0.5" "target <= 1"
if [ "$wine" -eq 1 ]; then
  ratio_row "W/A" "$beyond_start" "$(median A cold)" "target <= 1.5" ""
  ratio_row "W/C" "$beyond_start" "$(median C cold)" "target <= 0.5" "target <= 1"
fi
