#!/usr/bin/env bash
# Places the stand-in merge program where a CD tree needs it:
#   place-in-cd.sh <CD root> <ztdfm binary>
# copies the binary to <CD root>/bin/client/winx86/ztdfm.exe.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <CD root> <ztdfm binary>" >&2
    exit 2
fi
root=$1
binary=$2
[ -d "$root" ] || { echo "$0: $root is no folder: give the CD's root folder." >&2; exit 1; }
[ -x "$binary" ] || { echo "$0: $binary is no program: build the project first." >&2; exit 1; }
mkdir -p "$root/bin/client/winx86"
cp -f "$binary" "$root/bin/client/winx86/ztdfm.exe"
echo "$root/bin/client/winx86/ztdfm.exe"
