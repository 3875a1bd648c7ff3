/*
 * Parses INI text in one pass, keeping entries and section headers in file order together with the
 * numbers of lines it could not read. Load reads the bytes under a size limit and hands them to
 * Parse. Get then looks names up in a map of folded names that holds positions in the entry list,
 * so it need not scan the entries.
 */
#include "setup/platform/IniFile.h"

#include "setup/platform/BoundedFile.h"

namespace schemagen {
namespace {

std::string_view Unquote(std::string_view value) {
    // The size test keeps a lone quote, which is its own first and last character, from counting
    // as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string LookupKey(std::string_view section, std::string_view key) {
    std::string folded = AsciiLower(section);
    // Without a divider, section "ab" with key "c" and section "a" with key "bc" would share one
    // lookup key.
    folded += '\n';  // cannot occur inside a name
    folded += AsciiLower(key);
    return folded;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    std::string currentSection;
    // Kept apart from currentSection because "[]" opens a section whose name is empty.
    bool inSection = false;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
        ++lineNumber;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        // Takes the LF of a CR LF pair together with its CR, so the pair counts as one line. Only
        // one line end is consumed per pass, which keeps the numbers right across empty lines.
        if (pos < text.size() && text[pos] == '\n' && (pos == end || text[pos - 1] == '\r')) ++pos;

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                ini.unreadableLines_.push_back(lineNumber);
                continue;
            }
            currentSection = std::string(TrimBlanks(line.substr(1, close - 1)));
            inSection = true;
            ini.sections_.push_back({currentSection, lineNumber});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !inSection) {
            ini.unreadableLines_.push_back(lineNumber);
            continue;
        }
        // The line 'key = "a b"' gives the key 'key', the value 'a b' and the raw value ' "a b"'.
        // Blanks at the line's end are already gone from the raw value too.
        Entry entry{currentSection, std::string(TrimBlanks(line.substr(0, equals))),
                    std::string(Unquote(TrimBlanks(line.substr(equals + 1)))),
                    std::string(line.substr(equals + 1)), lineNumber};
        // Must run before push_back, while size() is still the new entry's index. try_emplace
        // leaves an existing key alone, which is how the first entry wins.
        ini.firstEntry_.try_emplace(LookupKey(entry.section, entry.key), ini.entries_.size());
        ini.entries_.push_back(std::move(entry));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path, std::string* error) {
    const std::optional<std::string> bytes = ReadBoundedFile(path, kMaxIniFileSize, error);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    if (auto it = firstEntry_.find(LookupKey(section, key)); it != firstEntry_.end()) {
        return entries_[it->second].value;
    }
    return std::nullopt;
}

}  // namespace schemagen
