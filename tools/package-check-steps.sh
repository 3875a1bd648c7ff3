# Sourced by the package checks (tools/check-package.sh, tools/check-windows-package.sh),
# which set $scratch (a scratch folder):
#
#   fail MESSAGE
#       ends the check with MESSAGE, named for the check
#   compare_runs NAME RUNNER REFERENCE PACKAGED
#       runs RUNNER with the reference program and then with the packaged one,
#       each in the same fresh folder $scratch/NAME (so that the paths in their
#       messages agree), keeps what each run leaves there, with its status, in
#       $scratch/NAME-ref and $scratch/NAME-pkg, and fails unless the packaged
#       run succeeds and leaves byte for byte what the reference run left
#   keep_script_without_date SCRIPT
#       moves the setup script SCRIPT, less its date line, to script-after-date
fail() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

compare_runs() {
    local name=$1 runner=$2 side program status
    for side in ref pkg; do
        if [ "$side" = ref ]; then program=$3; else program=$4; fi
        rm -rf "${scratch:?}/$name" && mkdir -p "$scratch/$name"
        status=0
        (cd "$scratch/$name" && "$runner" "$program") || status=$?
        echo "$status" >"$scratch/$name/status"
        mv "$scratch/$name" "$scratch/$name-$side"
    done
    [ "$(cat "$scratch/$name-pkg/status")" = 0 ] ||
        fail "the packaged $name failed: $(cat "$scratch/$name-pkg/stdout" "$scratch/$name-pkg/stderr")"
    diff -r "$scratch/$name-ref" "$scratch/$name-pkg" || fail "$name from the package differs from $3"
}

keep_script_without_date() {
    # The second line says when the script was written.
    sed -n 2p "$1" | grep -q '^REM - Created by SCHEMAGEN ' && sed 2d "$1" >script-after-date
    rm "$1"
}
