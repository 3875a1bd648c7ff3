#include "setup/platform/PathStyle.h"

namespace schemagen {

const PathStyle& PathStyle::Windows() {
    static constexpr PathStyle style{'\\', true, false};
    return style;
}

const PathStyle& PathStyle::Posix() {
    static constexpr PathStyle style{'/', false, true};
    return style;
}

const PathStyle& PathStyle::Native() {
#ifdef _WIN32
    return Windows();
#else
    return Posix();
#endif
}

bool PathStyle::IsSeparator(char c) const {
    return c == separator || (hasDrives && c == '/');
}

std::string PathStyle::Join(std::string_view folder, std::string_view name) const {
    std::string path(folder);
    path += separator;
    path += name;
    return path;
}

}  // namespace schemagen
