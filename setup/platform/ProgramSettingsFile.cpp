#include "setup/platform/ProgramSettingsFile.h"

#include "setup/platform/BoundedFile.h"
#include "setup/platform/IniFile.h"
#include "setup/platform/Utf8Paths.h"

namespace schemagen {

LoadedSettings LoadProgramSettings(const std::filesystem::path& path) {
    LoadedSettings loaded;
    if (path.empty()) return loaded;
    const FileIfPresent read = ReadFileIfPresent(path, kMaxIniFileSize);
    if (read.missing) return loaded;
    if (!read.bytes) {
        loaded.unreadable =
            "The settings file " + Utf8FromPath(path) + " cannot be read: " + read.reason + ".";
        return loaded;
    }
    const IniFile ini = IniFile::Parse(*read.bytes);

    const auto take = [&](std::string& target, std::string_view section, std::string_view key,
                          std::size_t length) {
        const std::optional<std::string> value = ini.Get(section, key);
        if (!value) return;
        if (value->size() != length) {
            loaded.problems.push_back("Setting " + std::string(section) + "/" + std::string(key) + " in " +
                                      Utf8FromPath(path) + " must be " + std::to_string(length) +
                                      " characters long; the built-in value is used.");
            return;
        }
        target = *value;
    };
    for (const PlatformProfile& row : PlatformTable()) {
        take(loaded.settings.accessPasswords[PlatformIndex(row)], "AccessPasswords", row.dbTypeValue,
             row.accessPasswordLength);
    }
    take(loaded.settings.operatorPasswordValue, "Operator", "PasswordValue", kOperatorPasswordLength);
    return loaded;
}

}  // namespace schemagen
