#!/usr/bin/env bash
# Drives the bash completion of schemagen and hashfix as bash does when Tab
# is pressed (COMP_WORDS and COMP_CWORD set, the function that `complete -p`
# names called) in a scratch folder, and checks what each word offers.
#
#   completion-test.sh <folder with schemagen.bash and hashfix.bash>
set -uo pipefail
completions=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p cd/setup out
touch cd/setup/setup.inf cd/setup/oracle-demo.rsp answers.rsp notes.txt report.sqr

# shellcheck source=/dev/null
. "$completions/schemagen.bash"
# shellcheck source=/dev/null
. "$completions/hashfix.bash"

failures=0

# The offers for the command line given as words, the last one the word
# being completed; sorted, on one line.
offers() {
    local function
    function=$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    if [ -z "$function" ]; then
        echo "<no completion for $1>"
        return
    fi
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ' -
}

expect() {  # <offers wanted> <word>...
    local want=$1 got
    shift
    got=$(offers "$@")
    if [ "$got" != "$want" ]; then
        echo "FAIL: $* -> \"$got\", wanted \"$want\""
        failures=$((failures + 1))
    fi
}

# schemagen: the options, by any beginning.
expect "--response" schemagen --re
expect "--password-stdin" schemagen cd/setup/setup.inf /S --password
expect "-- --check --help --merge-timeout --password-stdin --response --version" schemagen x /S -
# The first argument is a file, the second /S, then only options.
expect "cd/setup" schemagen cd/se
expect "cd/setup/oracle-demo.rsp cd/setup/setup.inf" schemagen cd/setup/
expect "/S" schemagen cd/setup/setup.inf ''
expect "" schemagen cd/setup/setup.inf /S ''
# Options and their values are no arguments: the next one is the second.
expect "/S" schemagen --response answers.rsp --merge-timeout 30 cd/setup/setup.inf ''
expect "/S" schemagen --response = answers.rsp cd/setup/setup.inf ''
# The response file: folders and .rsp files, after a blank or an equals sign
# (which bash makes a word of its own).
expect "answers.rsp cd out" schemagen x /S --response ''
expect "cd/setup/oracle-demo.rsp" schemagen x /S --response cd/setup/o
expect "answers.rsp cd out" schemagen x /S --response =
expect "answers.rsp" schemagen x /S --response = an
# No .rsp file there: every file.
expect "notes.txt" schemagen x /S --response no
# A number of seconds has nothing to offer; behind -- every word is an argument.
expect "" schemagen x /S --merge-timeout ''
expect "/S" schemagen -- --response ''

# hashfix: a file, then a folder; --help and --version stand alone.
expect "--help --version" hashfix --
expect "report.sqr" hashfix rep
expect "cd out" hashfix '*.sq?' ''
expect "" hashfix --help ''
expect "" hashfix '*.sq?' out ''

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "every completion case offers what it should"
