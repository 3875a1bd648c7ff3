#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/schemagen/ProgramArguments.h"
#include "app/schemagen/ResponseProgram.h"
#include "app/schemagen/WindowProgram.h"
#include "setup/platform/Environment.h"
#include "setup/platform/ProcessStart.h"
#ifndef _WIN32
#include "app/schemagen/DisplayCheck.h"
#endif

namespace {

// The run-time library's descriptor of standard input, on either system.
constexpr int kStandardInput = 0;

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
    schemagen::PrepareConsoleProcess();
    using schemagen::ProgramArguments;
    const std::vector<std::string> arguments = schemagen::ProcessArguments(argc, argv);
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
            return CheckedOutput(schemagen::RunResponseMode(program, std::cout, std::cerr, kStandardInput));
        case ProgramArguments::Mode::Window:
            break;
    }
#ifndef _WIN32
    // Qt would abort without a word of use; say what the choices are instead.
    if (const auto problem = schemagen::DisplayProblem(schemagen::ProcessEnvironment(), program.qtPlatform,
                                                       program.qtDisplay)) {
        std::cerr << *problem << '\n';
        return schemagen::kExitLoadError;
    }
#endif
    // Qt sees the arguments before "--" only, so that none behind it is taken
    // for one of its options.
    std::vector<char*> qtArgv(argv, argv + (argc > 0 ? 1 : 0) + program.optionsEnd);
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    schemagen::WindowProgramOptions options;
    if (program.optionsEnd < arguments.size())
        options.argumentsAfterOptions.assign(
            arguments.begin() + static_cast<std::ptrdiff_t>(program.optionsEnd) + 1, arguments.end());
    return schemagen::RunWindowProgram(qtArgc, qtArgv.data(), options);
}
