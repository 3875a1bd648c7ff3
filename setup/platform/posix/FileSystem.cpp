#include "setup/platform/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace schemagen {

bool NativeFileSystem::FolderExists(std::string_view path) const {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(path), ec);
}

bool NativeFileSystem::CreateFolder(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::create_directory(std::filesystem::path(path), ec) && !ec;
}

ShortPathResult NativeFileSystem::ShortPath(std::string_view path) const {
    return GetShortPath(path);
}

}  // namespace schemagen
