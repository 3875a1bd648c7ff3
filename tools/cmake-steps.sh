# Sourced by the project's scripts, run from the project's folder:
#
#   jobs                      how many compile jobs to run: the processors (2 when unknown)
#   configure DIR [OPTION...] configures the build folder DIR, warnings as errors, quietly
jobs() { nproc 2>/dev/null || echo 2; }

configure() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DSCHEMAGEN_WERROR=ON "$@" >/dev/null
}
