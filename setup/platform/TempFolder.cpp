#include "setup/platform/TempFolder.h"

#include <array>
#include <string_view>

namespace schemagen {

std::optional<std::string> FindTempDir(const Environment& env, const PathStyle& style) {
    // On Windows the environment ignores case and the four names are two; here
    // each is its own variable, so all four are asked for.
    static constexpr std::array<std::string_view, 4> names{"TEMP", "temp", "TMP", "tmp"};
    for (std::string_view name : names) {
        if (auto value = env.GetNonEmpty(name)) return value;
    }
    if (!style.IsPosix()) return std::nullopt;
    if (auto value = env.GetNonEmpty("TMPDIR")) return value;
    return DefaultTempDir(style);
}

std::string TempDirOrDefault(const Environment& env, const PathStyle& style) {
    if (auto value = env.GetNonEmpty("TEMP")) return *value;
    if (auto value = env.GetNonEmpty("TMP")) return *value;
    if (style.IsPosix()) {
        if (auto value = env.GetNonEmpty("TMPDIR")) return *value;
    }
    return DefaultTempDir(style);
}

std::string DefaultTempDir(const PathStyle& style) {
    return style.IsPosix() ? "/tmp" : "c:\\temp";
}

}  // namespace schemagen
