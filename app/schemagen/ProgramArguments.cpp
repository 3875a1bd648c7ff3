#include "app/schemagen/ProgramArguments.h"

#include <charconv>
#include <string_view>

#include "setup/response/ResponseFile.h"
#include "setup/state/PlatformProfile.h"
#include "setup/state/ProgramVersion.h"

namespace schemagen {
namespace {

// One week, 604800 seconds. PositiveSeconds enforces it and the error message quotes it, so both
// follow a change made here.
constexpr long long kMaxMergeLimitSeconds = 7LL * 24 * 3600;

const std::vector<std::string_view> kOptions = {"--help",           "--version", "--response",
                                                "--password-stdin", "--check",   "--merge-timeout"};

// The options QApplication takes out of the window's arguments (Qt 6, the xcb
// platform's among them), which it accepts after one dash or two.
struct QtOption {
    std::string_view name;
    bool takesValue;             // the next argument
    bool takesAttached = false;  // or name=value
};

// Names stand without dashes. An option that is not listed here still reaches the window after one
// dash, but after two it is refused as unknown.
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qmljsdebugger", true, true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true, true},
    {"stylesheet", true, true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"display", true},
    {"geometry", true},
    {"icon", true},
    {"title", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
};

// The Qt option an argument is, after one dash or two, if any (a name=value
// form only where Qt reads one).
const QtOption* FindQtOption(std::string_view argument) {
    // "-style" and "--style" both match, and so does "-style=fusion", because that entry allows an
    // attached value. "-platform=xcb" does not match. A bare "-" or "--" leaves an empty name,
    // which equals no entry.
    if (!argument.starts_with('-')) return nullptr;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = argument.find('=');
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) return &option;
        if (option.takesAttached && argument.substr(0, equals) == option.name) return &option;
    }
    return nullptr;
}

std::optional<long long> PositiveSeconds(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "60s" is refused, as are empty text, a leading blank or
    // plus sign, and a number too large for long long. "1" and "604800" pass; "0" and "604801" do
    // not.
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0 ||
        value > kMaxMergeLimitSeconds) {
        return std::nullopt;
    }
    return value;
}

// The DBType values of the platforms whose IDs and passwords are upper case.
std::string UpperCaseIdPlatforms() {
    // Taken from the platform table, so that the help text follows the table when a platform
    // changes.
    std::vector<std::string> names;
    for (const PlatformProfile& row : PlatformTable()) {
        if (UpperCaseIds(row.code)) names.emplace_back(row.dbTypeValue);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and": two names read "A and B", three "A, B and C".
        if (i > 0) text += i + 1 < names.size() ? ", " : " and ";
        text += names[i];
    }
    return text;
}

}  // namespace

std::variant<ProgramArguments, ArgumentError> ParseProgramArguments(std::span<const std::string> arguments) {
    ProgramArguments parsed;
    // Starts at the count, so that every argument lies before the end until a "--" is met and
    // moves it to that position.
    parsed.optionsEnd = arguments.size();
    bool help = false;
    bool version = false;
    bool response = false;
    bool mergeLimitGiven = false;
    std::optional<std::string> unknownOption;
    std::optional<std::string> windowOption;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool beforeEnd = i < parsed.optionsEnd;
        // This lookup has to come before the program's own options: in "-title --check" the second
        // argument is the title's value and must not turn the check on.
        if (const QtOption* qt = beforeEnd ? FindQtOption(a) : nullptr) {
            // Qt takes these out of the window's arguments itself, after one
            // dash or two; the value is Qt's too, whatever it looks like.
            parsed.windowArguments.push_back(a);
            // A name=value argument already carries its value, so the next argument is left alone.
            // An option that stands last without a value is passed on as it is.
            if (qt->takesValue && a.find('=') == std::string::npos && i + 1 < arguments.size()) {
                parsed.windowArguments.push_back(arguments[++i]);
                // Compares the table's name, so one dash and two are treated alike; when the
                // option is repeated, the last value stays.
                if (qt->name == "platform") parsed.qtPlatform = arguments[i];
                if (qt->name == "display") parsed.qtDisplay = arguments[i];
            }
            // Remembers the first one without its value, for the message given when --response is
            // present too.
            if (a.starts_with("--") && !windowOption) windowOption = a.substr(0, a.find('='));
            continue;
        }
        // The start path, the second argument and unlisted options with one dash end up here,
        // along with everything after "--".
        if (!beforeEnd || !a.starts_with("--")) {
            parsed.windowArguments.push_back(a);
            continue;
        }
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional<std::string>(a.substr(equals + 1));
        // Moves i past the value it takes, so it may be called just once for an argument. The next
        // argument is taken whatever it looks like: "--response --check" names a file called
        // "--check".
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        // The "--" itself is not handed to the window. Options without a value are compared with
        // the whole argument, so "--check=1" does not turn the check on.
        if (a == "--") {
            parsed.optionsEnd = i;
        } else if (a == "--help") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--password-stdin") {
            parsed.passwordStdin = true;
        } else if (a == "--check") {
            parsed.check = true;
        } else if (name == "--response") {
            const std::optional<std::string> file = value();
            // "--response=" gives an empty value rather than none, hence the second test.
            if (!file || file->empty()) {
                return ArgumentError{"--response needs the response file: --response <file>"};
            }
            if (response) return ArgumentError{"--response is given twice; give one response file"};
            response = true;
            parsed.responseFile = *file;
        } else if (name == "--merge-timeout") {
            const std::optional<std::string> text = value();
            // A missing value and an unusable one lead to the same message. Unlike --response,
            // this option may be repeated, and the last value counts.
            const std::optional<long long> seconds = text ? PositiveSeconds(*text) : std::nullopt;
            if (!seconds) {
                return ArgumentError{"--merge-timeout needs a whole number of seconds from 1 to " +
                                     std::to_string(kMaxMergeLimitSeconds) + ": --merge-timeout <seconds>"};
            }
            parsed.mergeLimit = std::chrono::seconds(*seconds);
            // Kept apart from the limit itself, because a given value equal to the default could
            // not be told from no value.
            mergeLimitGiven = true;
        } else if (FindQtOption(name)) {
            // Reached by "--platform=xcb", for example: the lookup above refused the whole
            // argument since that option has no attached form, but its name alone is Qt's.
            return ArgumentError{name + " takes its value as the next argument: " + name + " <value>"};
        } else if (!unknownOption) {
            // Only noted for now, so that a later --help or --version still takes effect. The
            // first unknown option is the one reported.
            unknownOption = name;
        }
    }
    // Help goes before version, and both go before the complaints below: "--chek --help" prints
    // the help.
    if (help) {
        parsed.mode = ProgramArguments::Mode::Help;
        return parsed;
    }
    if (version) {
        parsed.mode = ProgramArguments::Mode::Version;
        return parsed;
    }
    if (unknownOption) {
        // A mistyped --response must not open the window, nor say only that
        // there is no display for it.
        std::vector<std::string_view> known = kOptions;
        // Owns the texts that the views in known point to. It must be filled before the views are
        // taken, since growing the vector moves the strings, and must live until NearestName has
        // returned.
        std::vector<std::string> qtNames;
        // With --response the Qt names are left out, as following such a suggestion would lead
        // straight to the refusal of window options below.
        if (!response) {
            for (const QtOption& qt : kQtOptions) qtNames.push_back("--" + std::string(qt.name));
            known.insert(known.end(), qtNames.begin(), qtNames.end());
        }
        const std::string nearest = NearestName(*unknownOption, known);
        return ArgumentError{"unknown option " + *unknownOption +
                             (nearest.empty() ? "" : "; did you mean " + nearest + "?") +
                             " (see schemagen --help)"};
    }
    if (!response) {
        // These options have no meaning for the window. When several are given the message names
        // one, in a fixed order: "--merge-timeout 60 --check" complains about --check.
        if (parsed.passwordStdin || parsed.check || mergeLimitGiven) {
            return ArgumentError{std::string(parsed.passwordStdin ? "--password-stdin"
                                             : parsed.check       ? "--check"
                                                                  : "--merge-timeout") +
                                 " belongs to the response-file mode: give --response <file> as well"};
        }
        // The mode is still Window, its default.
        return parsed;
    }
    if (windowOption) {
        return ArgumentError{*windowOption +
                             " is an option of the window, which the response-file mode does not open; "
                             "leave it out (see schemagen --help)"};
    }
    parsed.mode = ProgramArguments::Mode::Response;
    return parsed;
}

std::string ProgramHelpText() {
    // A raw string, so the backslashes in the shell example are printed as they stand. The options
    // and defaults in it are plain text and must be kept in step with the parser by hand; the
    // platform list at the end is computed, which is why the text is put together from parts.
    return R"(Usage:
  schemagen "<file in the CD's setup folder>" <second argument>
      Opens the Database Setup window (it needs a display). The installation
      program starts it this way, for example: schemagen "/cdrom/setup/setup.inf" /S
      The first argument is the path of a file in the CD's setup folder: the
      program finds the CD's data, scripts and product codes from that folder.
      The second argument must be there, but its text is not used; the
      examples pass /S. The window also takes Qt's own options (-platform
      offscreen, -style fusion, ...).

  schemagen "<file in the CD's setup folder>" <second argument> --response <file>
            [--password-stdin] [--check] [--merge-timeout <seconds>]
      Runs the same window without a display, answering it from a response
      file, and writes the setup script. Message boxes are written to standard
      error as their title, a colon and their lines; the summary ("Loadwright
      Scripts Created") to standard output. The window's File, Save Answers...
      writes such a file from a session in the window.

  schemagen --help | --version

Options:
  --response <file>        the response file (INI, below)
  --password-stdin         read the access password from the first line of
                           standard input instead of the file's AccessPassword
                           key (on a terminal it is read without echo)
  --check                  run the whole response file, up to forming the setup
                           script, but write nothing (no setup script, no merge
                           parameter file, no merge started): print where the
                           script would go and its sections, and end with the
                           status and messages the run would have; with
                           MergeDbFiles=1, start the merge program and let it
                           go again, without a merge
  --merge-timeout <sec>    how long to wait for the merge program to report the
                           end of a merge (default 600)
  --                       ends the options: what follows is an argument

Response file:
  [Setup]
  Platform=ORACLE          ; DBType value; answers the platform choice dialog
                           ; (SQLBASE, DB2, ORACLE, INFORMIX, DB2UNIX, SYBASE,
                           ;  MICROSFT, DB2400, DB2MDI, DB2ODBC)
  Kind=Demo                ; Demo (default) or System
  Applications=PY-ENG,PY-FRA   ; added one by one in this order; * = Add All
  MergeDbFiles=0           ; 1 checks Merge DB Files, 0 clears it
  OutputDir=/tmp/scripts   ; Directory for Output Scripts (default: the CD's scripts)
  LogDir=/tmp              ; Directory for Generated Log files (default: TEMP)
  [Parameters]             ; each key given replaces its field's text
  DatabaseName=HRDMO
  AccessId=SYSADM
  AccessPassword=...       ; better left out: use --password-stdin
  ConnectId=ZTUSER
  TableOwner=TABLEOWNER
  TablespaceStorageGroup=ZTSGSPC
  IndexStorageGroup=ZTSGIDX
  Keys and sections match without regard to case; " ;" starts a comment.

Exit status:
  0  the setup script is written and its summary shown (with --check: it
     would be)
  1  another message box (or the merge time limit) ended the run; for the
     window: a load error, or no display could be reached
  2  the response file or the options cannot be used (an unknown option, in
     either mode); one line on standard error names the file, the line and
     what is wrong, and nothing is written

Example:
  read -rs ACCESS_PASSWORD     # the access password, not shown as it is typed
  printf '%s\n' "$ACCESS_PASSWORD" | TEMP=/tmp schemagen "/cdrom/setup/setup.inf" /S \
      --response /cdrom/setup/oracle-demo.rsp --password-stdin
)" + std::string("  The password is typed into the Access Password field, which turns it to\n") +
           "  upper case on " + UpperCaseIdPlatforms() + ".\n";
}

std::string ProgramVersionText() {
    return std::string("schemagen (") + kProgramTitle + ") " + std::to_string(kProgramVersion.major) + "." +
           std::to_string(kProgramVersion.minor) + " build " + std::to_string(kProgramVersion.revision) +
           "\n";
}

}  // namespace schemagen
