#pragma once

#include <filesystem>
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
    // One line per value that was refused or a file that could not be read.
    // The lines name keys and files, never a value.
    std::vector<std::string> problems;
};

// Reads the settings file, read-only:
//   [AccessPasswords]   one key per DBType value (SQLBASE=..., MICROSFT=...)
//   [Operator]          PasswordValue=...
// A missing file gives the built-in values; a value of the wrong length, or a
// file that cannot be read, keeps the built-in value and adds a problem line.
// The file is read as IniFile::Load reads: a regular file of at most
// kMaxIniFileSize, so a FIFO or a device named by SCHEMAGEN_CONFIG is refused
// at once.
LoadedSettings LoadProgramSettings(const std::filesystem::path& path);

}  // namespace schemagen
