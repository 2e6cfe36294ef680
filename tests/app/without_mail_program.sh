#!/usr/bin/env bash
# Runs the program named by VARNOK_WRAPPED_PROGRAM with the given arguments on a desktop that has
# no program for mail links: the desktop's handler folders are empty folders of the session.
#   VARNOK_WRAPPED_PROGRAM=PROGRAM without_mail_program.sh ARGUMENTS...
set -u
empty=${SESSION_WORK:?run this inside tests/support/session.sh}/no-handlers
mkdir -p "$empty/data" "$empty/config"
export XDG_DATA_HOME=$empty/data XDG_DATA_DIRS=$empty/data XDG_CONFIG_HOME=$empty/config XDG_CONFIG_DIRS=$empty/config
exec "${VARNOK_WRAPPED_PROGRAM:?}" "$@"
