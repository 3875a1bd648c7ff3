#!/usr/bin/env bash
# Checks the Debian package as an administrator gets it:
#
#   tools/check-package.sh <package.deb> <reference build folder>
#
# lintian reports no error; the package holds the two programs, their manual
# pages (which render without a warning), their bash and zsh completion and
# Debian's two files, nothing else;
# and the programs unpacked from it, run from a scratch folder with a clean
# environment, give byte for byte what the reference build's programs give:
# hashfix on the sample report sources, schemagen in the response-file mode on
# a copy of the sample CD (all but the setup script's date line).
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <package.deb> <reference build folder>" >&2
    exit 2
fi
deb=$(realpath "$1")
ref=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/package-check-steps.sh
. "$source_dir/tools/package-check-steps.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== lintian $(basename "$deb")"
status=0
lintian --fail-on error --display-info "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"

echo "== contents"
dpkg-deb -x "$deb" "$scratch/root"
expected="./usr/bin/hashfix
./usr/bin/schemagen
./usr/share/bash-completion/completions/hashfix
./usr/share/bash-completion/completions/schemagen
./usr/share/doc/schemagen/changelog.gz
./usr/share/doc/schemagen/copyright
./usr/share/man/man1/hashfix.1.gz
./usr/share/man/man1/schemagen.1.gz
./usr/share/zsh/vendor-completions/_hashfix
./usr/share/zsh/vendor-completions/_schemagen"
actual=$(cd "$scratch/root" && find . \( -type f -o -type l \) | sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the package holds other files than expected"
fi
for program in hashfix schemagen; do
    # The unpacked programs must not lean on the tree they were built in.
    if grep -qF -e "$source_dir" -e "$ref" "$scratch/root/usr/bin/$program"; then
        fail "usr/bin/$program names the source or build folder"
    fi
done
for page in hashfix schemagen; do
    warnings=$(zcat "$scratch/root/usr/share/man/man1/$page.1.gz" | groff -ww -z -man 2>&1)
    [ -z "$warnings" ] || fail "$page.1 does not render cleanly: $warnings"
done
echo "   $(echo "$actual" | wc -l) files, as expected; manual pages render without warnings"

# Runs a program with nothing of this shell's environment but what it is given.
clean() {
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" LANG=C "$@"
}
mkdir -p "$scratch/home"

run_hashfix() {  # <hashfix>, in a fresh folder
    local work=$PWD status=0
    mkdir out temp && cp -r "$source_dir/examples/reports" reports
    (cd reports && clean TEMP="$work/temp" "$1" '*.sq?' "$work/out") >stdout 2>stderr || status=$?
    # The log's first line holds the time of the run.
    tail -n +2 temp/hashfix.log >log-after-date && rm temp/hashfix.log
    return "$status"
}

run_schemagen() {  # <schemagen>, in a fresh folder
    local work=$PWD status=0 script=cd/scripts/HRDMOORA.LWS
    mkdir temp data && cp -r "$source_dir/examples/cd" cd
    # No tool set is installed: the response file answers the platform.
    printf '%s\n' 'package-check-password' |
        clean TEMP="$work/temp" XDG_DATA_HOME="$work/data" SCHEMAGEN_REGISTRY="$work/no-tool-set.reg" \
            "$1" "$work/cd/setup/setup.inf" /S --response "$work/cd/setup/oracle-demo.rsp" --password-stdin \
            >stdout 2>stderr || status=$?
    if [ -f "$script" ]; then
        stat -c '%a' "$script" >script-mode
        keep_script_without_date "$script"
    fi
    return "$status"
}

echo "== hashfix on the sample report sources"
compare_runs hashfix run_hashfix "$ref/filter/hashfix" "$scratch/root/usr/bin/hashfix"
[ -n "$(ls "$scratch/hashfix-pkg/out")" ] || fail "the packaged hashfix wrote nothing"
echo "   same messages, status, log and $(ls "$scratch/hashfix-pkg/out" | wc -l) output files"

echo "== schemagen in the response-file mode on a copy of the sample CD"
compare_runs schemagen run_schemagen "$ref/app/schemagen/schemagen" "$scratch/root/usr/bin/schemagen"
[ -s "$scratch/schemagen-pkg/script-after-date" ] || fail "the packaged schemagen wrote no setup script with a date line"
[ "$(cat "$scratch/schemagen-pkg/script-mode")" = 600 ] || fail "the setup script is not owner-only"
echo "   same summary, status and setup script ($(wc -l <"$scratch/schemagen-pkg/script-after-date") lines besides the date)"

echo "== the package passes"
