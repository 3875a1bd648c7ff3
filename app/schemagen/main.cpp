#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/schemagen/WindowProgram.h"
#include "setup/startup/ResponseDriver.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// What was written to standard output must have arrived (a full disk, a
// closed pipe): a run whose output was lost ends with status 1, as hashfix's does.
int CheckedOutput(int status) {
    errno = 0;
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0) return status;
    if (status != 0) return status;  // the run has said what went wrong already
    const int error = errno != 0 ? errno : EIO;
    std::cerr << "schemagen: cannot write to standard output: " << std::strerror(error) << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit must fail the write, which the Create Scripts command
    // reports, rather than kill the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    using schemagen::ProgramArguments;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = schemagen::ParseProgramArguments(arguments);
    if (const auto* error = std::get_if<schemagen::ArgumentError>(&parsed)) {
        std::cerr << "schemagen: " << error->message << '\n';
        return schemagen::kExitUnusableResponse;
    }
    const ProgramArguments& program = std::get<ProgramArguments>(parsed);
    switch (program.mode) {
        case ProgramArguments::Mode::Help:
            std::cout << schemagen::ProgramHelpText();
            return CheckedOutput(0);
        case ProgramArguments::Mode::Version:
            std::cout << schemagen::ProgramVersionText();
            return CheckedOutput(0);
        case ProgramArguments::Mode::Response:
            // No QApplication here: this mode needs neither a display nor a Qt platform plugin.
            return CheckedOutput(schemagen::RunResponseMode(program, std::cout, std::cerr, STDIN_FILENO));
        case ProgramArguments::Mode::Window:
            break;
    }
    // Qt would abort without a word of use; say what the choices are instead.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::cerr << "schemagen: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                     "not set).\nRun it on a desktop, or without a display with --response <file>; see "
                     "schemagen --help.\n";
        return schemagen::kExitLoadError;
    }
    return schemagen::RunWindowProgram(argc, argv);
}
