#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "setup/platform/TextRules.h"

namespace schemagen {

// The most an INI file read by path may hold: far above any settings, catalog
// or registration file, and still read and parsed in a fraction of a second
// (the registry file's scale).
inline constexpr std::size_t kMaxIniFileSize = 64u * 1024u * 1024u;

// A read-only INI file, parsed once.
//
// Conventions, those of the classic Windows profile reader where it has one:
// - lines end at LF, CR LF or a lone CR; blanks and tabs around a line are ignored;
// - a line "[name]" opens a section (the name is the text up to the first "]",
//   trimmed); lines before the first section belong to no section;
// - a line "key=value" is an entry: key and value are trimmed, and a value
//   enclosed in a matching pair of double or single quotes loses them;
// - empty lines, lines starting with ";" or "#", and other lines without "="
//   are ignored;
// - section and key names match without regard to case (ASCII letters);
// - a section may appear more than once; the first entry of a key wins.
// Any bytes are accepted: the parser never fails, whatever the input.
class IniFile {
public:
    struct Entry {
        std::string section;  // as written
        std::string key;      // as written
        std::string value;
        std::string
            rawValue;  // the text behind "=", blanks and quotes kept, for readers with rules of their own
        int line = 0;  // from 1
    };
    struct Section {
        std::string name;
        int line = 0;
    };

    static IniFile Parse(std::string_view text);

    // Reads and parses the file (see ReadBoundedFile: a regular file of at
    // most kMaxIniFileSize, opened without blocking); nullopt when it cannot
    // be read, with the reason in *error.
    static std::optional<IniFile> Load(const std::filesystem::path& path, std::string* error = nullptr);

    // The first value of the key in the section, or nullopt when either is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Every entry and section header in file order (for readers that check a file).
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<Section>& Sections() const { return sections_; }
    // Lines that are neither empty, a comment, a section header nor an entry.
    const std::vector<int>& UnreadableLines() const { return unreadableLines_; }

private:
    std::vector<Entry> entries_;
    std::vector<Section> sections_;
    std::vector<int> unreadableLines_;
    std::unordered_map<std::string, std::size_t> firstEntry_;  // folded section '\n' folded key
};

}  // namespace schemagen
