/*
 * Turns the text of dbcodes.inf into an in-memory table: Load and Parse both go through FromIni,
 * which stores one section under lower-case keys. Value folds its argument the same way, so a
 * lookup ignores ASCII case and does not read the file again.
 */
#include <optional>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/IniFile.h"
#include "setup/platform/Utf8Paths.h"

namespace schemagen {

ProductCodeFile ProductCodeFile::FromIni(const IniFile& ini) {
    ProductCodeFile file;
    // Keep the one section, each key once, with the value IniFile gives for it
    // (the first entry of the key, wherever the section is repeated).
    for (const IniFile::Entry& entry : ini.Entries()) {
        if (!EqualsIgnoreCase(entry.section, kSection)) continue;
        std::string folded = AsciiLower(entry.key);
        // With "HR=..." followed by "hr=...", both fold to "hr", so the second is skipped.
        if (file.values_.contains(folded)) continue;
        std::string value = ini.Get(kSection, entry.key).value_or("");
        // If the comma before field 2 lies beyond byte 255, it is cut off, and CommaField(value,
        // 2) gives "".
        if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
        file.values_.emplace(std::move(folded), std::move(value));
    }
    return file;
}

ProductCodeFile ProductCodeFile::Parse(std::string_view text) {
    return FromIni(IniFile::Parse(text));
}

ProductCodeFile ProductCodeFile::Load(const std::string& setupDir) {
    const std::optional<std::string> path = FindFileCaseInsensitive(setupDir, kFileName);
    if (!path) return {};
    const std::optional<IniFile> ini = IniFile::Load(PathFromUtf8(*path));
    if (!ini) return {};
    ProductCodeFile file = FromIni(*ini);
    // Set only here, so a table made by Parse has an empty Path().
    file.path_ = *path;
    return file;
}

std::string ProductCodeFile::Value(std::string_view productCode) const {
    if (const auto it = values_.find(AsciiLower(productCode)); it != values_.end()) return it->second;
    return "";
}

}  // namespace schemagen
