#!/usr/bin/env bash
# Compiles the French locale of the tests into FOLDER, read through LOCPATH: no root and no
# locale installed system-wide needed. Where localedef cannot make it, the build goes on and the
# tests that need the locale say they were skipped.
set -u
folder=$1
mkdir -p "$folder"
rm -rf "$folder/fr_FR.UTF-8"
# localedef also exits non-zero for mere warnings; what counts is whether the locale was written.
localedef -i fr_FR -f UTF-8 "$folder/fr_FR.UTF-8" >/dev/null 2>&1
if [[ ! -f "$folder/fr_FR.UTF-8/LC_CTYPE" ]]; then
    echo "warning: localedef could not compile fr_FR.UTF-8; the French locale tests will be skipped" >&2
fi
touch "$folder/made"
