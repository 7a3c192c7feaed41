#!/bin/sh
# Wine for the tests. Every stream of a Wine server or system process is
# redirected: such a process inherits the streams of the wine that started
# it, and ctest waits for a test until every holder of its output exits.
#   wine.sh start                 start the server of $WINEPREFIX, create or update the prefix
#   wine.sh stop                  stop that server, if one runs
#   wine.sh throwaway DIR EXE...  run EXE in a prefix of its own under DIR, removed afterwards
set -u
start() {
  mkdir -p "$TMPDIR" || return 1
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}
stop() {  # and wait until the server has written the prefix for the last time
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  return 0
}
case "$1" in
start)
  start ;;
stop)
  stop ;;
throwaway)
  # The prefix is a copy of a pristine one that the first run creates and
  # keeps in DIR: copying takes a fraction of a second, creating seconds.
  dir=$2; shift 2
  export TMPDIR="$dir/tmp"
  rm -rf "$dir/prefix" "$dir/template.new" "$TMPDIR"
  if [ ! -d "$dir/template" ]; then
    if ! (export WINEPREFIX="$dir/template.new"; start && stop) ||
       ! mv "$dir/template.new" "$dir/template"; then
      echo "wine.sh: cannot create a prefix in $dir" >&2
      rm -rf "$dir/template.new" "$TMPDIR"
      exit 1
    fi
  fi
  cp -a "$dir/template" "$dir/prefix" || exit 1
  export WINEPREFIX="$dir/prefix"
  start
  wine "$@"
  status=$?
  stop
  rm -rf "$dir/prefix" "$TMPDIR"
  exit $status ;;
*)
  echo "usage: wine.sh start | stop | throwaway DIR EXE [ARG...]" >&2
  exit 2 ;;
esac
