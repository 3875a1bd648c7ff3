#include "app/schemagen/ResponseProgram.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <variant>

#include "app/schemagen/NativeStart.h"
#include "app/schemagen/PasswordLine.h"
#include "setup/response/ResponseDriver.h"
#include "setup/response/ResponseFile.h"
#include "setup/startup/CommandLine.h"
#include "setup/state/SetupState.h"

namespace schemagen {

int RunResponseMode(const ProgramArguments& arguments, std::ostream& out, std::ostream& err, int stdinFd) {
    ResponseFileResult read = ReadResponseFile(arguments.responseFile);
    if (const auto* error = std::get_if<ResponseFileError>(&read)) {
        err << error->message << '\n' << std::flush;
        return kExitUnusableResponse;
    }
    ResponseRun run;
    run.settings = std::get<ResponseSettings>(std::move(read));
    run.mergeLimit = arguments.mergeLimit;
    run.check = arguments.check;
    // Someone is watching the wait for a merge only on a terminal.
    run.progressLines = isatty(STDERR_FILENO) == 1;
    // The file is checked before standard input is read, so that a terminal
    // is not asked for a password in vain.
    if (auto problem = CheckResponseSettings(run.settings, arguments.passwordStdin)) {
        err << *problem << '\n' << std::flush;
        return kExitUnusableResponse;
    }
    if (arguments.passwordStdin) {
        std::string reason;
        run.password = ReadPasswordLine(stdinFd, &reason);
        if (!run.password) {
            err << "schemagen: --password-stdin: " << reason << '\n' << std::flush;
            return kExitUnusableResponse;
        }
        // Refused before the settings are read, so that nothing else is said first.
        if (auto problem = PasswordLineProblem(*run.password)) {
            err << *problem << '\n' << std::flush;
            return kExitUnusableResponse;
        }
    }

    SetupState state;
    NativeStart start(state, err);
    return RunResponseFile(run, state, start.Services(CommandLineFromArguments(arguments.windowArguments)),
                           out, err);
}

}  // namespace schemagen
