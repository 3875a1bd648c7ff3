#include <optional>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/IniFile.h"
#include "setup/ui/Utf8.h"

namespace schemagen {

ProductCodeFile ProductCodeFile::FromIni(const IniFile& ini) {
    ProductCodeFile file;
    // Keep the one section, each key once, with the value IniFile gives for it
    // (the first entry of the key, wherever the section is repeated).
    for (const IniFile::Entry& entry : ini.Entries()) {
        if (!EqualsIgnoreCase(entry.section, kSection)) continue;
        std::string folded = AsciiLower(entry.key);
        if (file.values_.contains(folded)) continue;
        std::string value = ini.Get(kSection, entry.key).value_or("");
        if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
        file.values_.emplace(std::move(folded), std::move(value));
        file.keys_.push_back(entry.key);
    }
    return file;
}

ProductCodeFile ProductCodeFile::Parse(std::string_view text) {
    return FromIni(IniFile::Parse(text));
}

std::optional<ProductCodeFile> ProductCodeFile::Load(const std::string& setupDir, std::string* problem) {
    const NamedFileRead read = ReadFileCaseInsensitive(setupDir, kFileName, kMaxIniFileSize);
    if (read.missing) return ProductCodeFile{};
    const auto fail = [&](const std::string& what) -> std::optional<ProductCodeFile> {
        if (problem) *problem = "The product code file " + read.path + " " + what + ".";
        return std::nullopt;
    };
    if (!read.bytes) return fail("cannot be read: " + read.reason);
    ProductCodeFile file = Parse(*read.bytes);
    if (const std::optional<std::string> unusable = file.UnusableValue())
        return fail("cannot be used: " + *unusable);
    file.path_ = read.path;
    return file;
}

std::optional<std::string> ProductCodeFile::UnusableValue() const {
    for (const std::string& key : keys_) {
        if (!IsProductCode(key)) continue;
        const ProductCodeFields fields = ProductCodeFieldsOf(*this, key);
        if (!fields.baseProduct.empty() && !IsProductCode(fields.baseProduct)) {
            return "the base product of " + key +
                   " (the second field of its value) is no product code of two letters or digits";
        }
        if (const std::optional<int> control = FirstControlCharacter(fields.displayName)) {
            return "the display name of " + key +
                   " (the first field of its value) holds a control character (code " +
                   std::to_string(*control) + ")";
        }
    }
    return std::nullopt;
}

std::string ProductCodeFile::Value(std::string_view productCode) const {
    if (const auto it = values_.find(AsciiLower(productCode)); it != values_.end()) return it->second;
    return "";
}

}  // namespace schemagen
