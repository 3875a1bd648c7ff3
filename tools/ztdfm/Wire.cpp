/*
 * Converts between text and typed values for a one-line request format: a numeric id, a verb, a
 * member name and its arguments, separated by blanks. ParseRequest cuts off the first three words
 * with SplitWord and hands the rest to ParseValues. Format writes a single value in the form
 * ParseValues reads back, escaping line breaks so that a string cannot split the line.
 */
#include "tools/ztdfm/Wire.h"

#include <charconv>

namespace ztdfm {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits are accepted anywhere but in first place: "Item2" passes, "2Item" does not.
bool IsName(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(c >= '0' && c <= '9' && i > 0)) return false;
    }
    return true;
}

// Drops exactly one blank, so "7  CALL" leaves " CALL" and the next split yields an empty verb,
// which ParseRequest refuses.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

}  // namespace

std::string Format(const Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : std::get<std::string>(value)) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test for control
        // characters and give a wrong index into kHex. As unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Byte 0x1B becomes \x1B: the high half selects '1', the low half 'B'.
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Empty or blank text is a valid empty list; nullopt is kept for malformed input.
std::optional<std::vector<Value>> ParseValues(std::string_view text) {
    std::vector<Value> values;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return values;
        if (text[pos] == '"') {
            std::string out;
            bool closed = false;
            for (++pos; pos < text.size(); ++pos) {
                const char c = text[pos];
                if (c == '"') {
                    closed = true;
                    ++pos;
                    break;
                }
                if (c != '\\') {
                    out += c;
                    continue;
                }
                // A backslash at the very end has nothing to escape, so the text is refused.
                if (++pos >= text.size()) return std::nullopt;
                const char e = text[pos];
                if (e == '\\' || e == '"') {
                    out += e;
                } else if (e == 'r') {
                    out += '\r';
                } else if (e == 'n') {
                    out += '\n';
                } else if (e == 't') {
                    out += '\t';
                } else if (e == 'x' && pos + 2 < text.size() && HexDigit(text[pos + 1]) >= 0 &&
                           HexDigit(text[pos + 2]) >= 0) {
                    // For \x1B this is 1 * 16 + 11 = 27. Two hex digits are required.
                    out += static_cast<char>(HexDigit(text[pos + 1]) * 16 + HexDigit(text[pos + 2]));
                    // Stops on the second digit; the loop's own increment steps past it.
                    pos += 2;
                } else {
                    return std::nullopt;
                }
            }
            // The closing quote must be followed by a blank or the end, so "a"b is refused instead
            // of being read as two values.
            if (!closed || (pos < text.size() && text[pos] != ' ')) return std::nullopt;
            values.emplace_back(std::move(out));
            continue;
        }
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        if (word == "true") {
            values.emplace_back(true);
            continue;
        }
        if (word == "false") {
            values.emplace_back(false);
            continue;
        }
        std::int32_t number = 0;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
        // Both tests are needed: ec catches non-numbers and values beyond 32 bits such as
        // 2147483648, ptr catches leftovers such as the x in 12x.
        if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
        values.emplace_back(number);
    }
}

std::optional<Request> ParseRequest(std::string_view line, std::string& id) {
    const auto [idWord, rest] = SplitWord(line);
    // Set before any check, so the caller has the first word even when the line is refused.
    id = std::string(idWord);
    const auto [verb, rest2] = SplitWord(rest);
    const auto [member, arguments] = SplitWord(rest2);
    if (idWord.empty() || idWord.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Verbs are compared exactly, so "call" is refused.
    if ((verb != "CALL" && verb != "SET") || !IsName(member)) return std::nullopt;
    std::optional<std::vector<Value>> values = ParseValues(arguments);
    if (!values) return std::nullopt;
    return Request{id, std::string(verb), std::string(member), std::move(*values)};
}

}  // namespace ztdfm
