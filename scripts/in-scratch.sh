#!/usr/bin/env bash
# Runs a command in a temporary folder of its own and removes that folder
# when the command ends, however it ends (success, failure, Ctrl+C):
#
#   in-scratch.sh COMMAND [ARGUMENTS...]
#
# The folder is TMPDIR and XDG_RUNTIME_DIR for the command, so what the
# tests, Qt, xvfb-run and Wine (its server folders) make there goes with it.
# The session bus is an address where none listens: without one, each Qt
# start would have a bus daemon launched for it (D-Bus autolaunch), which
# outlives the command.
# The locale is C.UTF-8, which every Debian system has: Wine names Unix files
# through the locale's character set, and the tests use names beyond ASCII.
set -euo pipefail

# Short, whatever the caller's TMPDIR: the editor refuses paths over 79
# characters, and Wine's server socket path must fit a socket address.
scratch=$(mktemp -d /tmp/muro-run.XXXXXX)
export TMPDIR=$scratch XDG_RUNTIME_DIR=$scratch LC_ALL=C.UTF-8 MURO_SCRATCH=$scratch
export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-session-bus
unset LANGUAGE

# Ends the command's process group, if any is left, then the folder.
group=
stop_group() {
  [[ -n $group ]] || return 0
  kill -TERM -- "-$group" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL -- "-$group" 2>/dev/null || true
}
finish() {
  local status=$1
  trap - INT TERM HUP
  stop_group
  # A test that was killed before it could unlock its immutable folder
  # (win32_read_only_folder) leaves it to us.
  rm -rf "$scratch" 2>/dev/null || { chattr -R -i "$scratch" 2>/dev/null; rm -rf "$scratch"; }
  exit "$status"
}
trap 'finish 130' INT
trap 'finish 143' TERM
trap 'finish 129' HUP

# The command runs as a process group of its own (job control), so that on
# Ctrl+C or a stop every process it started, Xvfb and Wine's programs
# included, is ended before the folder goes. Being out of the terminal's
# foreground group, it must not read the terminal: it reads nothing.
set -m
"$@" </dev/null &
group=$!
set +m  # and no job report of the shell's own

status=0
wait "$group" || status=$?
finish "$status"
