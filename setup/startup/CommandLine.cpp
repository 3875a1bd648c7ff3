#include "setup/startup/CommandLine.h"

#include <vector>

#include "setup/platform/TempFolder.h"
#include "setup/platform/TextRules.h"

namespace schemagen {

std::string CommandLineFromArguments(std::span<const std::string> arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            line += '"';
            line += arguments[0];
            line += '"';
        } else {
            line += ' ';
            line += arguments[i];
        }
    }
    return line;
}

std::string CommandLineFromArgv(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return CommandLineFromArguments(arguments);
}

std::optional<StartupFailure> ParseCommandLine(SetupState& state, std::string_view commandLine,
                                               const Environment& env, FileSystem& fileSystem,
                                               const PathStyle& style) {
    const std::string_view line = TrimSpaces(commandLine);
    if (line.empty()) return MissingParameterFailure();

    // The closing quote of the first argument: the first quote after the first
    // character (index q - 1 below; q counts from 1 and is 0 when there is none).
    const std::size_t quote = line.find('"', 1);
    const std::size_t q = quote == std::string_view::npos ? 0 : quote + 1;

    std::string_view startPath;
    if (q > 0) startPath = TrimSpaces(line.substr(0, q - 1));
    if (startPath.starts_with('"')) {
        startPath.remove_prefix(1);
        if (startPath.ends_with('"')) startPath.remove_suffix(1);
    }

    // The second argument: a blank behind the first one.
    if (line.find(' ', q) == std::string_view::npos) return MissingParameterFailure();

    state.startPath = style.WithoutTrailingSeparator(startPath);
    // Without a quoted first argument, or with an empty one, there is no path to
    // derive the folders from.
    if (state.startPath.empty()) return MissingParameterFailure();

    const std::optional<std::string> temp = FindTempDir(env, style);
    if (!temp) return TempNotSetFailure();
    state.tempDir = *temp;
    if (!fileSystem.FolderExists(state.tempDir)) {
        // Start-up goes on without it; the log folder is checked before it is used.
        (void)fileSystem.CreateFolder(state.tempDir);
    }
    state.tempDir = style.WithoutTrailingSeparator(state.tempDir);
    return std::nullopt;
}

std::optional<StartupFailure> DeriveFolders(SetupState& state, const FileSystem& fileSystem,
                                            const PathStyle& style) {
    // Folders derived from no path would name the root's scripts and data.
    if (state.startPath.empty()) return MissingParameterFailure();
    if (style.IsPosix()) {
        // The folders are cut from the path's text, and the setup script must
        // name them for a loader started in any folder.
        std::optional<std::string> absolute = style.MadeAbsolute(state.startPath, fileSystem.CurrentFolder());
        if (!absolute) {
            return FileNotFoundFailure(state.startPath,
                                       "The current folder cannot be named, so a path from it cannot be "
                                       "followed: give the path from the root (/).");
        }
        state.startPath = std::move(*absolute);
    }
    if (state.startPath.find(' ') != std::string::npos) {
        ShortPathResult shortPath = fileSystem.ShortPath(state.startPath);
        if (!shortPath.ok()) return FileNotFoundFailure(state.startPath, shortPath.reason);
        state.startPath = std::move(shortPath.path);
    }
    CdFolders folders = style.DeriveCdFolders(state.startPath);
    state.setupDir = std::move(folders.setupDir);
    state.sourceRoot = std::move(folders.sourceRoot);
    state.scriptsDir = std::move(folders.scriptsDir);
    state.dataDir = std::move(folders.dataDir);
    return std::nullopt;
}

}  // namespace schemagen
