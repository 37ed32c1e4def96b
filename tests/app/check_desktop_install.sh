#!/usr/bin/env bash
# Installs the build into a scratch prefix as a packager would and checks what a desktop finds
# there: the desktop file and the AppStream description pass their validators, the icons the
# desktop file names are there, the manual page reads without a warning, the copyright and
# changelog are there, and the installed program finds its socket library and says its version.
#   check_desktop_install.sh <build folder> <application id> <version>
set -euo pipefail
build=$1
id=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[[ -f "$desktop" ]] || { echo "no desktop file at $desktop"; exit 1; }
[[ -f "$metainfo" ]] || { echo "no AppStream description at $metainfo"; exit 1; }
desktop-file-validate "$desktop"
appstreamcli validate --no-net --explain "$metainfo"

# The desktop file launches the program with the address it is handed, for the schemes it claims.
grep -qx 'Exec=halyx %u' "$desktop" || { echo "Exec does not hand the address over"; exit 1; }
for scheme in tel sip callto; do
    grep -q "^MimeType=.*x-scheme-handler/$scheme;" "$desktop" ||
        { echo "the desktop file does not claim $scheme:"; exit 1; }
done
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ "$icon" == "$id" ]] || { echo "the desktop file names the icon $icon"; exit 1; }
[[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
    { echo "no scalable icon"; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
    [[ -s "$png" ]] || { echo "no ${size}x$size icon"; exit 1; }
    # PNG's header holds the width and height as big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [[ "$width" == "$size" && "$height" == "$size" ]] ||
        { echo "the ${size}x$size icon is ${width}x$height"; exit 1; }
done

# The installed program, moved away from the build tree, finds the socket library it links.
program=$prefix/bin/halyx
[[ -x "$program" ]] || { echo "no program at $program"; exit 1; }
if ldd "$program" | grep -q 'not found'; then
    ldd "$program" | grep 'not found'
    echo "the installed program misses a library"
    exit 1
fi
resolved=$(ldd "$program" | awk '/libqvsock\.so/ { print $3 }')
[[ "$resolved" == "$prefix"/* ]] ||
    { echo "the installed program takes libqvsock from ${resolved:-nowhere}"; exit 1; }
[[ "$("$program" --version)" == "Halyx Console $version" ]] ||
    { echo "the installed program says $("$program" --version), not $version"; exit 1; }

# What a Debian system expects beside the program.
page=$prefix/share/man/man1/halyx.1.gz
[[ -s "$page" ]] || { echo "no manual page at $page"; exit 1; }
warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
[[ -z "$warnings" ]] || { echo "the manual page warns: $warnings"; exit 1; }
zcat "$page" | grep -q "^\.SH \"EXIT STATUS\"" || { echo "the manual page has no exit statuses"; exit 1; }
for doc in copyright changelog.gz; do
    [[ -s "$prefix/share/doc/halyx/$doc" ]] || { echo "no $doc"; exit 1; }
done
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$prefix/share/doc/halyx/copyright" || { echo "the copyright is not machine-readable"; exit 1; }
zcat "$prefix/share/doc/halyx/changelog.gz" | head -1 | grep -q "^halyx ($version) " ||
    { echo "the changelog's newest entry is not $version"; exit 1; }
echo "installed: $(realpath --relative-to="$prefix" "$program"), $id.desktop, metainfo, icons, halyx(1)"
