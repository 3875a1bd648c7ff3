#include "setup/platform/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace schemagen {
namespace {

// From the root, and no name in it is "." or "..".
bool IsPlainAbsolute(std::string_view path) {
    if (!path.starts_with('/')) return false;
    while (!path.empty()) {
        path.remove_prefix(1);
        const std::string_view name = path.substr(0, path.find('/'));
        if (name == "." || name == "..") return false;
        path.remove_prefix(name.size());
    }
    return true;
}

}  // namespace

std::string CurrentFolderOfProcess() {
    std::error_code ec;
    const std::filesystem::path own = std::filesystem::current_path(ec);
    if (ec) return "";
    if (const char* shell = std::getenv("PWD"); shell != nullptr && IsPlainAbsolute(shell)) {
        if (std::filesystem::equivalent(shell, own, ec) && !ec) return shell;
    }
    return own.string();
}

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

std::string NativeFileSystem::CurrentFolder() const {
    return CurrentFolderOfProcess();
}

}  // namespace schemagen
