#include "filter/Command.h"
#include "filter/PendingFile.h"
#include "filter/System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class StandardOutput : public hashfix::Screen {
public:
    void show(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
};

// The help, as each system names its folders and variables.
constexpr std::string_view kHelpText = R"(Usage: hashfix FILESPEC OUTPUT-DIRECTORY
       hashfix --help | --version

Copies every file that matches FILESPEC into the existing folder
OUTPUT-DIRECTORY under the same name, and on the way replaces by N every #
that stands directly behind a name character outside single-quoted text
(for correct Informix syntax). Every line of a copy ends in CR LF.

FILESPEC is one file or a pattern with * and ?, with or without a folder;
letters match without regard to case)"
#ifdef _WIN32
                                       R"(: hashfix c:\reports\*.sq? c:\out

The names of the changed files are listed in hashfix.log in the temporary
folder (%TEMP%, else %TMP%, else c:). A name or path that holds a control
character is shown with it escaped, on the screen and in the log: \t, \n and
\r, every other one as \xHH.
)"
#else
                                       R"(. Quote it, so that the shell does not
expand it: hashfix '/reports/*.sq?' /tmp/out

The names of the changed files are listed in hashfix.log in the temporary
folder ($TEMP, else $TMP, else $TMPDIR, else /tmp). A name or path that holds
a control character is shown with it escaped, on the screen and in the log:
\t, \n and \r, every other one (and any byte that is not UTF-8) as \xHH,
and a backslash as \\.
)"
#endif
                                       R"(
Options:
  --help     show this help and end
  --version  show the version and end

Exit status: 0 after the summary, 1 after an error or the usage text.
)"
#ifndef _WIN32
                                       "See hashfix(1) for the whole rule, the log and the file safety.\n"
#endif
    ;

int reportFailedOutput() {
    std::fprintf(stderr, "hashfix: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

// The options a command-line tool is expected to have, given alone; any other
// argument count or single argument is the command's own business.
std::optional<std::string_view> optionText(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--help") return kHelpText;
    if (arguments[0] == "--version") return "hashfix " HASHFIX_VERSION "\n";
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit is then a failed write that is reported
    // and cleaned up, instead of a signal that ends the run midway.
    hashfix::prepareProcess();
    // An interrupted run leaves no half-written output behind.
    hashfix::removePendingFileOnTermination();

    std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardOutput screen;
    if (const auto text = optionText(arguments)) {
        screen.show(*text);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : reportFailedOutput();
    }
    const auto environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    const int status = hashfix::runFilterCommand(arguments, environment, screen);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return reportFailedOutput();
    return status;
}
