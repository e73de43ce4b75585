#!/bin/sh
# morwick: opens files and folders in Morwick from a terminal.
case "${1:-}" in
-h | --help)
    cat <<'USAGE'
Usage: morwick [FILE | FOLDER]...

Opens each file in Morwick and each folder as a window's folder; with no
argument, brings Morwick forward (or opens a new window).

  morwick notes.txt    open a file
  morwick .            open the current folder
  morwick --help       show this help
USAGE
    exit 0
    ;;
esac
# The application sits beside the file this link points at.
here=$(dirname "$(readlink -f "$0")")
"$here/morwick" "$@" </dev/null >/dev/null 2>&1 &
