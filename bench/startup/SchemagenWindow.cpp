// The window program as it starts, ended at its first painted main window.
#include <cstdio>
#include <cstdlib>

#include "app/schemagen/WindowProgram.h"

int main(int argc, char** argv) {
    schemagen::WindowProgramOptions options;
    options.onFirstPaint = [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    };
    return schemagen::RunWindowProgram(argc, argv, options);
}
