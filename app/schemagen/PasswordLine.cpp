#include "app/schemagen/PasswordLine.h"

#include <cstring>

#include "app/schemagen/PasswordInput.h"

namespace schemagen {
namespace {

constexpr std::size_t kMaxPasswordLength = 4096;

}  // namespace

std::optional<std::string> ReadPasswordLine(int fd, std::string* error) {
    std::string line;
    bool any = false;
    bool failed = false;
    bool tooLong = false;
    int readError = 0;
    {
        PasswordInput input(fd);
        for (;;) {
            char c = 0;
            const int got = input.Next(c, &readError);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            any = true;
            if (c == '\n') break;
            // Reading stops here: a password cut short would be wrong, and an
            // input without line ends (/dev/zero) would be read for ever.
            if (line.size() == kMaxPasswordLength + 1) {
                tooLong = true;
                break;
            }
            line += c;
        }
    }
    if (failed) {
        if (error) *error = std::string("standard input cannot be read: ") + std::strerror(readError);
        return std::nullopt;
    }
    // One byte more is allowed for the CR of a CR LF line end.
    if (tooLong || (line.size() > kMaxPasswordLength && line.back() != '\r')) {
        if (error)
            *error = "the password line is longer than " + std::to_string(kMaxPasswordLength) + " bytes";
        return std::nullopt;
    }
    if (!any) {
        if (error) *error = "standard input ended before the password line";
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace schemagen
