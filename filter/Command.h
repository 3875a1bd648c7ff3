#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hashfix {

inline constexpr std::string_view kUsageText =
    "\nUSAGE : HASHFIX [Filespec] [Output Directory]\n"
    "        Filters SQR and SQC files for correct Informix syntax.\n"
    "        Filespec can be single file or wildcards.\n"
    "        Output Directory must exist.\n";

inline constexpr std::string_view kLogFileName = "hashfix.log";

// Where the command's messages go: standard output in the program.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void show(std::string_view text) = 0;
};

// The value of an environment variable, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// TEMP, else TMP, else (on POSIX) TMPDIR, else the platform's fall-back. A
// variable holding an empty text counts as not set, as on Windows,
// where a variable cannot be set to nothing.
std::string temporaryFolder(const EnvironmentLookup& environment);

// "Www Mmm DD hh:mm:ss YYYY", the day of the month always with two digits.
std::string logDateText(const std::tm& local);

// The whole program: arguments (without the program name), log, search,
// filtering, messages and summary. Returns the exit status.
int runFilterCommand(const std::vector<std::string>& arguments, const EnvironmentLookup& environment,
                     Screen& screen);

}  // namespace hashfix
