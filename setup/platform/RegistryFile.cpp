#include "setup/platform/RegistryFile.h"

#include <vector>

#include "setup/platform/BoundedFile.h"
#include "setup/platform/TextRules.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/ui/Utf8.h"

namespace schemagen {
namespace {

enum class Format { Export, Wine };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Turns UTF-16 code units into UTF-8, pairing surrogates; a lone surrogate
// becomes U+FFFD.
class Utf16Writer {
public:
    explicit Utf16Writer(std::string& out) : out_(out) {}

    void Unit(char16_t unit) {
        if (unit >= 0xDC00 && unit <= 0xDFFF && high_ != 0) {
            // Each surrogate carries ten bits: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600.
            AppendCharacter(out_, 0x10000 + ((static_cast<int>(high_) - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        // A high surrogate still waiting here has no partner, so its replacement character goes
        // out before this unit.
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
        } else {
            AppendCharacter(out_, unit);
        }
    }
    // Bytes that are no code unit (8-bit text around the escapes).
    void Byte(char c) {
        Flush();
        out_ += c;
    }
    // Must be called once the text is complete, or a high surrogate at the very end would be lost.
    // With nothing pending it writes nothing.
    void Flush() {
        if (high_ != 0) AppendCharacter(out_, kReplacementCharacter);
        high_ = 0;
    }

private:
    std::string& out_;
    char16_t high_ = 0;
};

// The file's text: UTF-16 (with its byte order mark) as UTF-8, a UTF-8 byte
// order mark dropped, anything else as it is.
std::string DecodeText(std::string_view bytes) {
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    if (!littleEndian && !bigEndian) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() / 2);
    Utf16Writer writer(out);
    // Begins behind the two-byte mark; an odd byte at the end is ignored.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // The casts keep bytes from 0x80 up from being sign-extended into the other half. The
        // little-endian bytes AC 20 give lo = 0xAC, hi = 0x20 and the unit 0x20AC.
        const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        writer.Unit(static_cast<char16_t>(lo | (hi << 8)));
    }
    writer.Flush();
    return out;
}

// Lines end at LF, CR LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        } else if (pos < text.size()) {
            ++pos;  // '\n'
        }
    }
    return lines;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads escaped text from line[pos] up to the terminator, which it passes over.
// nullopt when the line ends first. Export files escape only \\ and \" (any
// other backslash stands for itself); Wine's files use C escapes.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& pos, char terminator,
                                       Format format) {
    std::string out;
    Utf16Writer writer(out);
    while (pos < line.size()) {
        const char c = line[pos++];
        // Tested before the backslash, so an escaped terminator, whose character is consumed
        // together with its backslash, does not end the text.
        if (c == terminator) {
            writer.Flush();
            return out;
        }
        if (c != '\\') {
            writer.Byte(c);
            continue;
        }
        if (pos >= line.size()) return std::nullopt;
        const char e = line[pos++];
        if (format == Format::Export) {
            // In an export `C:\\new` becomes `C:\new`, and a lone `\n` stays a backslash and an n
            // instead of turning into a line feed.
            if (e != '\\' && e != '"') writer.Byte('\\');
            writer.Byte(e);
            continue;
        }
        switch (e) {
            case 'n':
                writer.Byte('\n');
                break;
            case 'r':
                writer.Byte('\r');
                break;
            case 't':
                writer.Byte('\t');
                break;
            case 'a':
                writer.Byte('\a');
                break;
            case 'b':
                writer.Byte('\b');
                break;
            case 'f':
                writer.Byte('\f');
                break;
            case 'v':
                writer.Byte('\v');
                break;
            case 'x': {
                unsigned value = 0;
                int digits = 0;
                // At most four hex digits belong to the escape: `\x20acb` is U+20AC followed by
                // the letter b.
                while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                    value = value * 16 + static_cast<unsigned>(HexDigit(line[pos++]));
                    ++digits;
                }
                if (digits == 0) {
                    writer.Byte('x');
                } else {
                    // Goes through Unit, not Byte, so that two escapes in a row such as
                    // `\xd83d\xde00` join into one character.
                    writer.Unit(static_cast<char16_t>(value));
                }
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned value = static_cast<unsigned>(e - '0');
                    int digits = 1;
                    // At most three octal digits: `\101` is (1 * 8 + 0) * 8 + 1 = 65, the letter
                    // A. The largest, `\777`, is 511 and fits a char16_t.
                    while (digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7') {
                        value = value * 8 + static_cast<unsigned>(line[pos++] - '0');
                        ++digits;
                    }
                    writer.Unit(static_cast<char16_t>(value));
                } else {
                    // Any other escaped character stands for itself, which covers the backslash,
                    // the quote and the closing bracket.
                    writer.Byte(e);
                }
        }
    }
    return std::nullopt;
}

// Gives the form in which keys_ stores paths: `\Software\Zentrik\` becomes `software\zentrik`.
// Storing, deleting and finding must all use it, or a key would be missed.
std::string FoldPath(std::string_view path) {
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return AsciiLower(path);
}

// What a key line names: readable is false for a broken line, currentUser false
// for a key of another root.
struct KeyLine {
    bool readable = false;
    bool currentUser = false;
    bool deletion = false;
    std::string path;
};

// Expects a line that begins with '['; Parse has checked that. `[-HKEY_CURRENT_USER\Software\X]`
// gives a deletion with the path `Software\X`.
KeyLine ReadKeyLine(std::string_view line, Format format) {
    KeyLine key;
    if (format == Format::Wine) {
        std::size_t pos = 1;
        std::optional<std::string> name = ReadEscaped(line, pos, ']', format);
        if (!name) return key;
        key.readable = true;
        // Wine's key lines name no root, as one file holds one root. Parse discards the file when
        // its ";; All keys relative to" line names another.
        key.currentUser = true;
        key.path = std::move(*name);
        return key;  // the time stamp behind the name is not needed
    }
    line = TrimBlanks(line);
    // The bracket is looked for at the end of the line, so one inside the key's name stays part of
    // the name.
    if (line.size() < 2 || line.back() != ']') return key;
    std::string_view inner = line.substr(1, line.size() - 2);
    key.readable = true;
    if (!inner.empty() && inner.front() == '-') {
        key.deletion = true;
        inner.remove_prefix(1);
    }
    // Without a backslash the position is npos: the whole text is the root and the path stays
    // empty.
    const std::size_t slash = inner.find('\\');
    const std::string_view root = inner.substr(0, slash);
    key.currentUser = EqualsIgnoreCase(root, "HKEY_CURRENT_USER");
    if (slash != std::string_view::npos) key.path = std::string(inner.substr(slash + 1));
    return key;
}

}  // namespace

// Returns the existing entry when the path is already known, so a key that appears twice in the
// file gathers the values of both places, and a broken mark stays on it.
RegistryHive::Key& RegistryHive::Create(std::string_view path) {
    const std::string folded = FoldPath(path);
    // The folders above a key are keys too, as they are in the registry.
    for (std::size_t slash = folded.find('\\'); slash != std::string::npos;
         slash = folded.find('\\', slash + 1)) {
        // try_emplace leaves a parent that already exists, and its values, as it is.
        keys_.try_emplace(folded.substr(0, slash));
    }
    return keys_[folded];
}

void RegistryHive::Delete(std::string_view path) {
    const std::string folded = FoldPath(path);
    // The trailing backslash limits the match to real subkeys: deleting `software\ab` removes
    // `software\ab\c` but leaves `software\abc`.
    const std::string below = folded + '\\';
    std::erase_if(keys_,
                  [&](const auto& entry) { return entry.first == folded || entry.first.starts_with(below); });
}

// The lines are views into the local `text`; what goes into the hive is copied into strings, so
// the result does not depend on it. nullopt means a blank file or an unknown header, while an
// empty hive means a known format without keys of the current user.
std::optional<RegistryHive> RegistryHive::Parse(std::string_view bytes) {
    const std::string text = DecodeText(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);

    std::size_t i = 0;
    while (i < lines.size() && TrimBlanks(lines[i]).empty()) ++i;
    if (i == lines.size()) return std::nullopt;
    const std::string_view header = TrimBlanks(lines[i++]);
    Format format;
    if (header == "REGEDIT4" || header == "Windows Registry Editor Version 5.00") {
        format = Format::Export;
    } else if (header == "WINE REGISTRY Version 2") {
        format = Format::Wine;
    } else {
        return std::nullopt;
    }

    RegistryHive hive;
    Key* current = nullptr;  // nullptr: the lines belong to no key we keep
    for (; i < lines.size(); ++i) {
        const std::string_view line = TrimLeft(lines[i]);
        if (line.empty()) continue;

        if (line.front() == ';') {
            constexpr std::string_view relative = ";; All keys relative to ";
            if (format == Format::Wine && line.starts_with(relative) &&
                !StartsWithIgnoreCase(line.substr(relative.size()), "\\\\User\\\\")) {
                return RegistryHive{};  // another root's file: nothing of the current user
            }
            continue;
        }
        // Wine puts attributes of a key, such as `#time=`, on these lines. Without this test they
        // would reach the check below and mark the key broken.
        if (line.front() == '#') continue;

        if (line.front() == '[') {
            const KeyLine key = ReadKeyLine(line, format);
            // Cleared first, so that values below an unreadable, foreign or deleted key are not
            // added to the key before it.
            current = nullptr;
            if (!key.readable || !key.currentUser) continue;
            if (key.deletion) {
                hive.Delete(key.path);
                continue;
            }
            current = &hive.Create(key.path);
            continue;
        }

        if (line.front() != '"' && line.front() != '@') {
            if (current) current->broken = true;
            continue;
        }

        // A value line.
        std::size_t pos = 1;
        std::optional<std::string> name;
        if (line.front() == '@') {
            // The default value is stored under the empty name; a nullopt name means that the
            // quoted name could not be read.
            name.emplace();
        } else {
            name = ReadEscaped(line, pos, '"', format);
        }
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (!name || pos >= line.size() || line[pos] != '=') {
            if (current) current->broken = true;
            continue;
        }
        ++pos;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        const std::string_view data = line.substr(pos);

        std::optional<RegistryValue> value;
        bool deletion = false;
        bool readable = true;
        if (!data.empty() && data.front() == '"') {
            std::size_t end = 1;
            std::optional<std::string> text = ReadEscaped(data, end, '"', format);
            // Only blanks may follow the closing quote; other text there makes the key broken.
            if (text && TrimBlanks(data.substr(end)).empty()) {
                value = RegistryValue{RegistryValueType::String, std::move(*text)};
            } else {
                readable = false;
            }
        } else if (TrimBlanks(data) == "-") {
            deletion = true;
        } else {
            value = RegistryValue{RegistryValueType::Other, {}};
            // hex data goes on over the lines that end in a backslash.
            std::string_view last = TrimBlanks(data);
            // Advancing `i` here also moves the outer loop past the continuation lines, which
            // would otherwise be taken for broken lines of the key.
            while (!last.empty() && last.back() == '\\' && i + 1 < lines.size()) {
                last = TrimBlanks(lines[++i]);
            }
        }

        if (!current) continue;
        if (!readable) {
            current->broken = true;
        } else if (deletion) {
            current->values.erase(AsciiLower(*name));
        } else {
            // Lines apply in file order, so a later one for the same name replaces the earlier
            // value.
            current->values.insert_or_assign(AsciiLower(*name), std::move(*value));
        }
    }
    return hive;
}

// A broken key looks the same to the caller as a missing one. The pointer refers into this hive
// and is valid only as long as the hive holds the key.
const RegistryHive::Key* RegistryHive::Find(std::string_view subKey) const {
    const auto it = keys_.find(FoldPath(subKey));
    if (it == keys_.end() || it->second.broken) return nullptr;
    return &it->second;
}

std::optional<RegistryHive> LoadRegistryHive(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> bytes = ReadBoundedFile(path, kMaxRegistryFileSize);
    if (!bytes) return std::nullopt;
    return RegistryHive::Parse(*bytes);
}

std::filesystem::path RegistryFilePath(const Environment& env) {
    if (auto file = env.GetNonEmpty("SCHEMAGEN_REGISTRY")) return *file;
    if (auto prefix = env.GetNonEmpty("WINEPREFIX")) return PathFromUtf8(*prefix) / "user.reg";
    if (auto home = env.GetNonEmpty("HOME")) return PathFromUtf8(*home) / ".wine" / "user.reg";
    return {};
}

namespace {

// Holds its own copy of the values, because the hive they come from is gone once
// OpenCurrentUserKey returns. The map's names must already be lowercase, as Parse stores them,
// since QueryValue folds only the name it is asked for.
class FileRegistryKey final : public RegistryKey {
public:
    explicit FileRegistryKey(std::map<std::string, RegistryValue> values) : values_(std::move(values)) {}
    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
        const auto it = values_.find(AsciiLower(name));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, RegistryValue> values_;
};

}  // namespace

// Reads and parses the whole file on each call, so a later call sees changes to the file while a
// key opened earlier keeps its values. An unreadable file, a missing key and a broken key all give
// nullptr.
std::unique_ptr<RegistryKey> RegistryFile::OpenCurrentUserKey(std::string_view subKey) const {
    const std::optional<RegistryHive> hive = LoadRegistryHive(path_);
    if (!hive) return nullptr;
    const RegistryHive::Key* key = hive->Find(subKey);
    if (!key) return nullptr;
    return std::make_unique<FileRegistryKey>(key->values);
}

}  // namespace schemagen
