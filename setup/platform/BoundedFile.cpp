/*
 * Reads a regular file whole into a string under a byte limit, and words sizes for messages. The
 * limit is checked against the size found at opening and again against the bytes really read; each
 * failure leaves through Fail, which gives nullopt and, where the caller wants it, a reason.
 */
#include "setup/platform/BoundedFile.h"

#include "setup/platform/SystemFiles.h"
#include "setup/platform/Utf8Paths.h"

namespace schemagen {
namespace {

std::optional<std::string> Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

// A larger unit is used only when it divides evenly, so no size is rounded: 1048576 gives "1 MiB",
// but 1536 stays "1536 bytes".
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::optional<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string* error) {
    const system::ReadableFile file = system::OpenForReading(Utf8FromPath(path));
    if (file.fd < 0 && !file.kind.empty()) return Fail(error, "it is " + file.kind + ", not a regular file");
    if (file.fd < 0) return Fail(error, file.error.text);
    // Closed on every way out; a failed close of a file only read loses nothing.
    const struct Closer {
        int fd;
        ~Closer() {
            FileError ignored;
            system::CloseFile(fd, ignored);
        }
    } closer{file.fd};
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    // Exactly maxBytes is still accepted.
    if (file.size > maxBytes) return Fail(error, tooLarge);

    std::string bytes;
    // Reserved only after the check above, so a huge file cannot make this ask for more than
    // maxBytes.
    bytes.reserve(static_cast<std::size_t>(file.size));
    char buffer[65536];
    for (;;) {
        FileError readError;
        const std::ptrdiff_t got = system::ReadSome(file.fd, buffer, sizeof buffer, readError);
        if (got < 0) return Fail(error, readError.text);
        if (got == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return Fail(error, tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace schemagen
