#!/bin/sh
# Wine for the tests. Every stream of a Wine server or system process is
# redirected: such a process inherits the streams of the wine that started
# it, and ctest waits for a test until every holder of its output exits.
#   wine.sh start                 start the server of $WINEPREFIX, create or update the prefix
#   wine.sh stop                  stop that server (if any)
#   wine.sh throwaway DIR EXE...  run EXE in a new prefix under DIR, then remove DIR
set -u
start() {
  mkdir -p "$TMPDIR" || return 1
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}
case "$1" in
start)
  start ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1
  exit 0 ;;
throwaway)
  dir=$2; shift 2
  rm -rf "$dir"
  export WINEPREFIX="$dir/prefix" TMPDIR="$dir/tmp"
  start || { echo "wine.sh: cannot create a prefix in $dir" >&2; rm -rf "$dir"; exit 1; }
  wine "$@"
  status=$?
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  rm -rf "$dir"
  exit $status ;;
*)
  echo "usage: wine.sh start | stop | throwaway DIR EXE [ARG...]" >&2
  exit 2 ;;
esac
