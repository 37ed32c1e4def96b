#!/bin/sh
# Stand-in for the desktop opener: writes its argument count and each argument, NUL-terminated,
# to $HALYX_OPENER_RECORD, replacing the file in one step so a reader never sees half of it.
printf '%s\0' "$#" "$@" > "$HALYX_OPENER_RECORD.part" && mv "$HALYX_OPENER_RECORD.part" "$HALYX_OPENER_RECORD"
