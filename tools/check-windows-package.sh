#!/usr/bin/env bash
# Checks the Windows installer as an administrator gets it, under Wine:
#
#   tools/check-windows-package.sh <package.msi> <Windows build folder>
#
# The installer holds the two programs and their manual pages, nothing else;
# in a fresh Wine prefix it installs silently, puts them under Program Files
# and registers the uninstall entry; the installed programs give byte for
# byte what the build's own programs give (hashfix on the sample report
# sources, schemagen in the response-file mode on a copy of the sample CD and
# its --version); it uninstalls silently, and then neither a file nor a
# registry key of it is left.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <package.msi> <Windows build folder>" >&2
    exit 2
fi
msi=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/wine-steps.sh
. "$source_dir/tools/wine-steps.sh"
# shellcheck source=tools/package-check-steps.sh
. "$source_dir/tools/package-check-steps.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A path of the Linux file system as Windows programs under Wine name it.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
# The registry's form of a GUID: each group reversed, the last two pairwise.
packed_guid() {
    local g=${1//[\{\}-]/}
    echo "$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")$(sed -E 's/(.)(.)/\2\1/g' <<<"${g:16}")"
}
msi_property() { msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }

echo "== contents of $(basename "$msi")"
product_code=$(msi_property ProductCode)
upgrade_code=$(msi_property UpgradeCode)
product_name=$(msi_property ProductName)
version=$(msi_property ProductVersion)
if [ -z "$product_code" ] || [ -z "$upgrade_code" ] || [ -z "$product_name" ]; then fail "the installer names no product"; fi
# The program's version record, kProgramVersion{major, minor, revision}.
record_version=$(sed -n 's/.*kProgramVersion{\([0-9]*\), *\([0-9]*\), *\([0-9]*\)}.*/\1.\2.\3/p' \
    "$source_dir/setup/state/ProgramVersion.h")
[ "$version" = "$record_version" ] || fail "the installer's version $version is not the version record's $record_version"
files=$(msiinfo export "$msi" File | tr -d '\r' | tail -n +4 | cut -f3 | sort)
[ "$files" = "$(printf '%s\n' hashfix.exe hashfix.txt schemagen.exe schemagen.txt)" ] ||
    fail "the installer holds other files than the two programs and their manual pages: $(tr "\n" " " <<<"$files")"
echo "   $product_name $version, product $product_code: the two programs and their manual pages"

echo "== a fresh Wine prefix"
prefix=$build/wineprefix-package
rm -rf "$prefix" "$prefix.log"
wine_start "$prefix"
trap 'wine_stop; rm -rf "$scratch"' EXIT
wine=$(wine_loader)
drive_c=$prefix/drive_c
program_dir="$drive_c/Program Files/$product_name"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code"

# What the prefix holds: every file and folder of drive C:, and every
# registry key (named with its hive's file) with the number of its values, as
# the registry was last saved.
snapshot() {  # <name>
    (cd "$drive_c" && find . -printf '%y %P\n' | sort) >"$scratch/$1.files"
    (cd "$prefix" && awk '
        /^\[/ { if (key != "") print key "\t" n; key = FILENAME ":" $0; sub(/\] [0-9]+$/, "]", key); n = 0; next }
        /^["@]/ { n++ }
        END { if (key != "") print key "\t" n }' system.reg user.reg userdef.reg) | sort >"$scratch/$1.keys"
}
# The wineserver writes the registry to the prefix's files when it ends.
save_registry() { wineserver -k 2>/dev/null || true; wineserver -w; }
snapshot before

# hashfix writes its log into the Windows temporary folder, which Wine takes
# from the prefix, not from the environment.
temp_dir=$("$wine" winepath -u "$("$wine" cmd /c 'echo %TEMP%' </dev/null | tr -d '\r')" </dev/null)
[ -d "$temp_dir" ] || fail "Wine's temporary folder $temp_dir is missing"
run_hashfix() {  # <hashfix.exe>, in a fresh folder
    local work=$PWD status=0
    mkdir out && cp -r "$source_dir/examples/reports" reports
    (cd reports && "$wine" "$(windows_path "$1")" '*.sq?' "$(windows_path "$work/out")") </dev/null >stdout 2>stderr || status=$?
    # The log's first line holds the time of the run.
    tail -n +2 "$temp_dir/hashfix.log" >log-after-date && rm "$temp_dir/hashfix.log"
    return "$status"
}

run_schemagen() {  # <schemagen.exe>, in a fresh folder
    local work=$PWD status=0 script=cd/scripts/HRDMOORA.LWS
    cp -r "$source_dir/examples/cd" cd
    "$wine" "$(windows_path "$1")" --version </dev/null >version 2>&1 || status=$?
    # No tool set is installed in the prefix: the response file answers the platform.
    printf '%s\n' 'package-check-password' |
        "$wine" "$(windows_path "$1")" "$(windows_path "$work/cd/setup/setup.inf")" /S --response "$(windows_path "$work/cd/setup/oracle-demo.rsp")" \
            --password-stdin >stdout 2>stderr || status=$?
    if [ -f "$script" ]; then keep_script_without_date "$script"; fi
    return "$status"
}

# Installs (/i) or uninstalls (/x) the package without a window: successfully and without a word.
msiexec_silently() {  # /i | /x
    local status=0
    "$wine" msiexec "$1" "$(windows_path "$msi")" /qn </dev/null >"$scratch/msiexec.out" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "msiexec $1 ended with status $status: $(cat "$scratch/msiexec.out")"
    [ ! -s "$scratch/msiexec.out" ] || fail "msiexec $1 /qn said: $(cat "$scratch/msiexec.out")"
}

echo "== silent install"
start=$SECONDS
msiexec_silently /i
installed=$(cd "$program_dir" 2>/dev/null && find . -printf '%y %P\n' | sort) || fail "nothing was installed in $program_dir"
[ "$installed" = "$(printf '%s\n' 'd ' 'f hashfix.exe' 'f hashfix.txt' 'f schemagen.exe' 'f schemagen.txt')" ] ||
    fail "the program folder holds other files than expected: $(tr "\n" " " <<<"$installed")"
for file in hashfix.exe hashfix.txt schemagen.exe schemagen.txt; do
    cmp -s "$program_dir/$file" "$build/packaging/windows/stage/$file" || fail "the installed $file is not the one packaged"
done
"$wine" reg query "$uninstall_key" </dev/null >"$scratch/arp" 2>&1 || fail "no uninstall entry $uninstall_key"
arp_value() { awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' "$scratch/arp" | tr -d '\r'; }
[ "$(arp_value DisplayName)" = "$product_name" ] || fail "the uninstall entry's name is $(arp_value DisplayName)"
[ "$(arp_value DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is $(arp_value DisplayVersion)"
[ "$(arp_value Publisher)" = "$(msi_property Manufacturer)" ] || fail "the uninstall entry's publisher is $(arp_value Publisher)"
[ "$(arp_value InstallLocation)" = "C:\\Program Files\\$product_name\\" ] ||
    fail "the uninstall entry's folder is $(arp_value InstallLocation)"
[ "$(arp_value UninstallString)" = "MsiExec.exe /X$product_code" ] || fail "the uninstall entry's command is $(arp_value UninstallString)"
echo "   in $(( SECONDS - start )) s: 4 files in C:\\Program Files\\$product_name, the uninstall entry of $product_name $version"

echo "== hashfix.exe on the sample report sources"
compare_runs hashfix run_hashfix "$build/filter/hashfix.exe" "$program_dir/hashfix.exe"
[ -n "$(ls "$scratch/hashfix-pkg/out")" ] || fail "the installed hashfix.exe wrote nothing"
echo "   same messages, status, log and $(ls "$scratch/hashfix-pkg/out" | wc -l) output files"

echo "== schemagen.exe in the response-file mode on a copy of the sample CD"
compare_runs schemagen run_schemagen "$build/app/schemagen/schemagen.exe" "$program_dir/schemagen.exe"
[ -s "$scratch/schemagen-pkg/script-after-date" ] || fail "the installed schemagen.exe wrote no setup script with a date line"
echo "   same version, summary, status and setup script ($(wc -l <"$scratch/schemagen-pkg/script-after-date") lines besides the date)"

echo "== silent uninstall"
start=$SECONDS
msiexec_silently /x
[ ! -e "$program_dir" ] || fail "$program_dir is still there: $(cd "$program_dir" && find . | sort | tr '\n' ' ')"
if "$wine" reg query "$uninstall_key" </dev/null >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
save_registry
snapshot after

# Windows Installer's own cache folder and its product lists stay, empty, as on
# Windows; anything else new in drive C: or in the registry was left behind.
added_files=$(comm -13 "$scratch/before.files" "$scratch/after.files" | grep -vx 'd windows/Installer' || true)
[ -z "$added_files" ] || fail "left in drive C: after the uninstall: $added_files"
if [ -n "$(ls -A "$drive_c/windows/Installer" 2>/dev/null)" ]; then
    fail "left in Windows Installer's cache: $(ls -A "$drive_c/windows/Installer")"
fi
added_keys=$(comm -13 <(cut -f1 "$scratch/before.keys" | sort -u) <(cut -f1 "$scratch/after.keys" | sort -u))
while IFS= read -r key; do
    [ -n "$key" ] || continue
    case "$key" in
        'system.reg:[Software\\Classes\\Installer\\'* | 'system.reg:[Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\'*) ;;
        *) fail "a registry key left after the uninstall: $key" ;;
    esac
    grep -qxF "$key	0" "$scratch/after.keys" || fail "a registry key left with values after the uninstall: $key"
done <<<"$added_keys"
for trace in "${product_code//[\{\}]/}" "$(packed_guid "$product_code")" "${upgrade_code//[\{\}]/}" \
    "$(packed_guid "$upgrade_code")" "$product_name"; do
    if grep -qiF "$trace" "$prefix"/*.reg; then fail "the registry still names $trace after the uninstall"; fi
done
echo "   in $(( SECONDS - start )) s: no file, folder, registry key or value of it is left"

# A failed check keeps the prefix to look into; a passed one needs it no more.
wine_stop
rm -rf "$prefix" "$prefix.log"
echo "== the Windows installer passes"
