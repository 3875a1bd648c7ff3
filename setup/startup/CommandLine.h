#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/startup/StartupFailure.h"
#include "setup/state/SetupState.h"

namespace schemagen {

// The argument text the program reads, rebuilt from the arguments as the
// installation program passes them: the first in double quotes, the others
// behind it, each after a single blank. Empty without arguments.
std::string CommandLineFromArguments(std::span<const std::string> arguments);
// The same from main's argv; argv[0], the program's own name, is left out.
std::string CommandLineFromArgv(int argc, const char* const* argv);

// Reads the argument text: a quoted path of a file in the setup folder, a
// blank and a second argument that must be there (its text is not used). Sets
// startPath, without its quotes and a trailing separator, and a first tempDir
// from the environment, creating that folder when it is missing (a failure to
// create it is passed over). Returns the message to show, after which the
// program ends: texts 10 + 11 for an empty or malformed command line (no
// quote, an empty pair of quotes, nothing behind the path), texts 89 + 90 when
// no variable names a temporary folder.
std::optional<StartupFailure> ParseCommandLine(SetupState& state, std::string_view commandLine,
                                               const Environment& env, FileSystem& fileSystem,
                                               const PathStyle& style);

// After ParseCommandLine: in the POSIX style makes startPath absolute against
// the current folder; replaces a startPath that contains a blank by its short
// form, then sets setupDir, sourceRoot, scriptsDir and dataDir from it. Returns
// error 53 when the short form cannot be had (or, for a relative path, the
// current folder), and texts 10 + 11 for an empty startPath; the program then
// ends.
std::optional<StartupFailure> DeriveFolders(SetupState& state, const FileSystem& fileSystem,
                                            const PathStyle& style);

}  // namespace schemagen
