#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
else
    mapfile -t files < <(find base platform socket xmlrpc protocol messages link watch store history contacts profile callcontrol calls update resources controls desktop keys paneids router shutdown frame start dialer popups lists cards alerts panes setup app \
        tests bench fuzz tools -name '*.cpp' -o -name '*.h' -o -name '*.c' 2>/dev/null)
fi
existing=()
for f in "${files[@]}"; do [[ -f "$f" ]] && existing+=("$f"); done
((${#existing[@]})) || exit 0
clang-format --dry-run --Werror "${existing[@]}"
