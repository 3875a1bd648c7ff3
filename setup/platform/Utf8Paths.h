#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace schemagen {

// Paths are UTF-8 text inside the program. A std::filesystem::path holds the
// system's own form (UTF-16 on Windows), so it is made from text and turned
// back into text only through these two, never through its narrow string,
// which Windows would give in another code page.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace schemagen
