#include "filter/ShownName.h"

#include "filter/System.h"

#include <cstddef>

namespace hashfix {

namespace {

// Where the backslash separates the parts of a path, no name holds one:
// shown as it is, a path stays readable and still names one file. Where
// names are text in a code page rather than UTF-8, the second byte of a
// double-byte character is never a control character.
bool backslashInNames() {
    return !isPathSeparator('\\');
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence of two bytes or more at the start
// of text (no overlong form, no surrogate, nothing beyond U+10FFFF), or 0.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i))) return 0;
    }
    return length;
}

void appendHexEscape(std::string& shown, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0x0F];
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80 && namesAreUtf8()) {
            const std::size_t length = sequenceLength(name.substr(i));
            // A C1 control is U+0080-U+009F: 0xC2 and 0x80-0x9F.
            const bool control =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
            if (length == 0 || control) {
                // Byte by byte: the escapes of a name give its bytes back.
                const std::size_t escaped = control ? 2 : 1;
                for (std::size_t k = 0; k < escaped; ++k)
                    appendHexEscape(shown, static_cast<unsigned char>(name[i + k]));
                i += escaped;
            } else {
                shown.append(name.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (byte) {
            case '\t':
                shown += "\\t";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\\':
                shown += backslashInNames() ? "\\\\" : "\\";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    appendHexEscape(shown, byte);
                } else {
                    shown += static_cast<char>(byte);
                }
        }
        ++i;
    }
    return shown;
}

}  // namespace hashfix
