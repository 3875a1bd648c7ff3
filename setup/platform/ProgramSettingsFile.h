#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/state/ProgramSettings.h"

namespace schemagen {

// Where the settings file is looked for: SCHEMAGEN_CONFIG, else on POSIX
// $XDG_CONFIG_HOME/zentrik/schemagen.ini, else ~/.config/zentrik/schemagen.ini;
// on Windows Zentrik\schemagen.ini in the user's application data folder
// (the roaming one, %APPDATA%). Empty when no place is known.
std::filesystem::path ProgramSettingsPath(const Environment& env);

struct LoadedSettings {
    ProgramSettings settings;
    // One line per value that was refused. The lines name keys and files,
    // never a value.
    std::vector<std::string> problems;
    // A sentence naming the file and why it cannot be read, when it is there
    // but cannot be read; start-up then ends, as the settings cannot be known.
    std::optional<std::string> unreadable;
};

// Reads the settings file, read-only:
//   [AccessPasswords]   one key per DBType value (SQLBASE=..., MICROSFT=...)
//   [Operator]          PasswordValue=...
// A missing file gives the built-in values; a value of the wrong length keeps
// the built-in value and adds a problem line. A file that is there but cannot
// be read (see ReadFileIfPresent: no permission, a FIFO, a device or a folder
// in its place, larger than kMaxIniFileSize, an I/O error) gives `unreadable`.
LoadedSettings LoadProgramSettings(const std::filesystem::path& path);

}  // namespace schemagen
