/*
 * Turns the INI text of a response file into ResponseSettings, or into one error line that begins
 * with the file's name. ReadResponseFile loads the file up to a size limit; ParseResponseFile then
 * tests the encoding, lets IniFile split the text, checks the section names and takes the entries
 * in order. The first problem ends the parse, so no half-filled settings are handed out. Values
 * are kept with their line, so that later checks can point at it.
 */
#include "setup/response/ResponseFile.h"

#include <algorithm>
#include <array>

#include "setup/platform/BoundedFile.h"
#include "setup/platform/IniFile.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/state/PlatformProfile.h"
#include "setup/ui/Utf8.h"

namespace schemagen {
namespace {

// In the order of ResponseParameter: ResponseParameterKey indexes this table with the enum value,
// and the parser uses a key's position as the index of its value. Reordering one without the other
// would put values into the wrong fields.
constexpr std::array<std::string_view, kResponseParameterCount> kParameterKeys = {
    "DatabaseName",           "AccessId",          "AccessPassword", "ConnectId", "TableOwner",
    "TablespaceStorageGroup", "IndexStorageGroup",
};
const std::vector<std::string_view> kSections = {"Setup", "Parameters"};
// LogDir has no test of its own in ParseResponseFile but takes the last else branch. A key added
// here without a branch would be stored as the log folder.
const std::vector<std::string_view> kSetupKeys = {"Platform",     "Kind",      "Applications",
                                                  "MergeDbFiles", "OutputDir", "LogDir"};

// The value of an entry from the text behind its "=": a ";" after a blank or
// a tab starts a comment; a value in double quotes is taken whole (comment
// signs included). nullopt when a quoted value is followed by anything but a
// comment.
std::optional<std::string> EntryValue(std::string_view raw) {
    std::string_view text = TrimBlanks(raw);
    // The next double quote closes the value and there is no escape for one inside it: "a ; b" ;
    // note gives a ; b.
    if (!text.empty() && text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view rest = TrimBlanks(text.substr(close + 1));
        if (!rest.empty() && rest.front() != ';') return std::nullopt;
        return std::string(text.substr(1, close - 1));
    }
    // Searches the untrimmed text, so that a value of only a comment, as in "Key= ; note", is seen
    // as empty: the blank before the ";" is still there. C:\a;b stays whole, having no blank
    // before its ";".
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == ';' && i > 0 && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
            return std::string(TrimBlanks(raw.substr(0, i)));
        }
    }
    return std::string(text);
}

// The fewest characters to insert, delete or replace to turn one name into the other, letter case
// ignored: Knd and Kind are 1 apart. One row of the table is enough, as each row needs only the
// one before it.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The previous row's value to the left, which row[j - 1] no longer holds once it has been
        // overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = AsciiLower(a.substr(i - 1, 1)) == AsciiLower(b.substr(j - 1, 1));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Returns a pointer into the given list, or null, so the list must outlive the result. It points
// at the list's own spelling, which lets the parser compare keys exactly afterwards.
const std::string_view* FindName(std::string_view name, const std::vector<std::string_view>& valid) {
    for (const std::string_view& candidate : valid) {
        if (EqualsIgnoreCase(candidate, name)) return &candidate;
    }
    return nullptr;
}

std::string DidYouMean(std::string_view typed, const std::vector<std::string_view>& valid) {
    const std::string nearest = NearestName(typed, valid);
    return nearest.empty() ? "" : "; did you mean " + nearest + "?";
}

// UTF-16 text without a byte order mark, told by its first characters: an
// INI file starts with ASCII ("[", ";", a key), which UTF-16 writes as the
// character and a zero byte. A UTF-8 file holds no zero bytes at all.
bool LooksLikeUtf16(std::string_view bytes) {
    // Looks at 8 characters at most. Fewer than two bytes cannot tell, and count as not UTF-16.
    const std::size_t units = std::min<std::size_t>(bytes.size() / 2, 8);
    if (units == 0) return false;
    // Tries both byte orders: "[S" is 5B 00 53 00 in the one and 00 5B 00 53 in the other.
    for (const bool littleEndian : {true, false}) {
        bool all = true;
        for (std::size_t i = 0; i < units && all; ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 * i]);
            const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            const unsigned char character = littleEndian ? first : second;
            const unsigned char zero = littleEndian ? second : first;
            all = zero == 0 && character != 0 && character < 0x80;
        }
        if (all) return true;
    }
    return false;
}

// The line (from 1) a byte offset stands on, with the line ends IniFile reads:
// LF, CR LF or a lone CR.
int LineOf(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

// Tests the form only, as in HR-ENG; whether such an application exists shows later in the
// window's list. Small letters fail, so the caller turns the entry into capitals first.
bool IsApplicationEntry(std::string_view entry) {
    if (entry.size() != 6 || entry[2] != '-') return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u}) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

std::string_view ResponseParameterKey(ResponseParameter parameter) {
    return kParameterKeys[static_cast<std::size_t>(parameter)];
}

// Of equally near names the first in the list wins. The limit grows with the name: 4 changes for
// DatabaseName with its 12 letters, but 2 for Kind. Beyond it, or with an empty list, the result
// is empty.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& valid) {
    std::string best;
    std::size_t bestDistance = std::string_view::npos;
    for (std::string_view candidate : valid) {
        const std::size_t distance = EditDistance(typed, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    // Further than about a third of the name away is a different word, not a typo.
    if (best.empty() || bestDistance > std::max<std::size_t>(2, best.size() / 3)) return "";
    return best;
}

ResponseFileResult ParseResponseFile(const std::filesystem::path& path, std::string_view text) {
    const std::string file = Utf8FromPath(path);
    const auto error = [&](int line, const std::string& what) {
        return ResponseFileError{file + ":" + std::to_string(line) + ": " + what};
    };
    // Windows editors save UTF-8 with a byte order mark, or UTF-16 as "Unicode".
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || LooksLikeUtf16(text)) {
        return ResponseFileError{file + ": the response file is UTF-16 text; save it as UTF-8"};
    }
    // Left in place, the mark would become part of the first line, and a [Setup] there would not
    // be recognised.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Checked before anything is read from it, and never shown: a line may
    // hold the access password.
    if (const std::size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
        return error(LineOf(text, bad), "this line is not valid UTF-8; save the response file as UTF-8");
    }
    const IniFile ini = IniFile::Parse(text);
    // Only the line's number is given, not its text, which could hold a password too.
    if (!ini.UnreadableLines().empty()) {
        return error(ini.UnreadableLines().front(),
                     "this line is neither a [section] nor a key=value entry of a section");
    }
    // Settled before the entries are read, so the loop below can take what is not in [Setup] as
    // belonging to [Parameters].
    for (const IniFile::Section& section : ini.Sections()) {
        if (!FindName(section.name, kSections)) {
            return error(section.line,
                         "unknown section [" + section.name + "]" + DidYouMean(section.name, kSections));
        }
    }

    ResponseSettings settings;
    settings.path = path;
    std::vector<std::string> seen;
    for (const IniFile::Entry& entry : ini.Entries()) {
        const bool inSetup = EqualsIgnoreCase(entry.section, "Setup");
        std::vector<std::string_view> keys =
            inSetup ? kSetupKeys
                    : std::vector<std::string_view>(kParameterKeys.begin(), kParameterKeys.end());
        const std::string_view* key = FindName(entry.key, keys);
        const std::string sectionName = inSetup ? "[Setup]" : "[Parameters]";
        if (!key) {
            return error(entry.line,
                         "unknown key " + entry.key + " in " + sectionName + DidYouMean(entry.key, keys));
        }
        // Built from the section and the key in small letters, so Kind and KIND are the same key,
        // also when the section appears twice.
        const std::string seenName = sectionName + AsciiLower(*key);
        if (std::find(seen.begin(), seen.end(), seenName) != seen.end()) {
            return error(entry.line, std::string(*key) + " is given twice");
        }
        seen.push_back(seenName);

        const int line = entry.line;
        const std::optional<std::string> parsed = EntryValue(entry.rawValue);
        if (!parsed) {
            return error(line, std::string(*key) +
                                   ": a value in double quotes must end in a double quote, "
                                   "followed by nothing but a comment");
        }
        const std::string value = *parsed;
        if (!inSetup) {
            const auto index = static_cast<std::size_t>(
                std::find(kParameterKeys.begin(), kParameterKeys.end(), *key) - kParameterKeys.begin());
            settings.parameters[index] = ResponseValue<std::string>{value, line};
        } else if (*key == "Platform") {
            if (!FindPlatformByDbType(value)) {
                return error(line,
                             "Platform " + value + " is not a DBType value; use one of " + DbTypeValueList());
            }
            settings.platform = ResponseValue<std::string>{value, line};
        } else if (*key == "Kind") {
            if (!EqualsIgnoreCase(value, "Demo") && !EqualsIgnoreCase(value, "System")) {
                return error(line, "Kind " + value + " is neither Demo nor System");
            }
            // Kept as a flag: true for System, false for Demo.
            settings.system = ResponseValue<bool>{EqualsIgnoreCase(value, "System"), line};
        } else if (*key == "Applications") {
            // Counts only when it stands alone: "*,HR-ENG" goes through the list below and is
            // refused at its first entry.
            if (value == "*") {
                settings.addAll = true;
                continue;
            }
            std::size_t start = 0;
            // The "<=" gives an empty value, or the end of "HR-ENG,", one more pass with an empty
            // entry, which is then refused. Repeated names pass here and are caught by
            // CheckResponseSettings.
            while (start <= value.size()) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                const std::string application =
                    AsciiUpper(TrimBlanks(std::string_view(value).substr(start, comma - start)));
                if (!IsApplicationEntry(application)) {
                    return error(line, "Applications: '" + application +
                                           "' is not an application entry such as HR-ENG (or * for all)");
                }
                settings.applications.push_back({application, line});
                start = comma + 1;
            }
        } else if (*key == "MergeDbFiles") {
            // Only these two digits are taken; words such as "yes" are refused and not guessed at.
            if (value != "0" && value != "1")
                return error(line, "MergeDbFiles " + value + " is neither 0 nor 1");
            settings.mergeDbFiles = ResponseValue<bool>{value == "1", line};
        } else if (*key == "OutputDir") {
            settings.outputDir = ResponseValue<std::string>{value, line};
        } else {
            settings.logDir = ResponseValue<std::string>{value, line};
        }
    }
    return settings;
}

// A file that cannot be read, or that exceeds the limit, gives an error with the reader's reason
// and no line number.
ResponseFileResult ReadResponseFile(const std::filesystem::path& path) {
    std::string reason;
    const std::optional<std::string> text = ReadBoundedFile(path, kMaxResponseFileSize, &reason);
    if (!text) return ResponseFileError{Utf8FromPath(path) + ": cannot read the response file: " + reason};
    return ParseResponseFile(path, *text);
}

}  // namespace schemagen
