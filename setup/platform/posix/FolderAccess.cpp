#include "setup/platform/FolderAccess.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace schemagen {
namespace {

FolderError ErrorOf(int number) {
    return FolderError{number, std::system_category().message(number)};
}

std::string JoinFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

}  // namespace

NativeFolderAccess::NativeFolderAccess() : NativeFolderAccess(Sources{}) {}

NativeFolderAccess::NativeFolderAccess(Sources sources) : sources_(std::move(sources)) {}

bool NativeFolderAccess::IsRemovableDevice(const std::string& device) const {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    if (ec) return false;
    const std::filesystem::path entry = std::filesystem::path(sources_.blockDevices) / real.filename();
    // A partition carries no flag of its own: its disk, the folder above it, does.
    for (const std::filesystem::path& flag :
         {entry / "removable", std::filesystem::canonical(entry, ec).parent_path() / "removable"}) {
        std::ifstream in(flag);
        char value = 0;
        if (in >> value) return value == '1';
    }
    return false;
}

std::vector<std::string> NativeFolderAccess::Drives() const {
    std::ifstream in(sources_.mountTable, std::ios::binary);
    std::ostringstream table;
    if (in) table << in.rdbuf();
    const std::string home = sources_.home.empty() ? HomeFolder() : sources_.home;
    return PickableDrives(table.str(), home,
                          [this](const std::string& device) { return IsRemovableDevice(device); });
}

std::string NativeFolderAccess::CurrentFolder() const {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            // The folder was removed under the process: start at home instead.
            const std::string home = HomeFolder();
            return AbsoluteFolderPath(PathStyle::Posix(), "/", home);
        }
        buffer.resize(buffer.size() * 2);
    }
    return AbsoluteFolderPath(PathStyle::Posix(), "/", buffer.c_str());
}

bool NativeFolderAccess::IsFolder(const std::string& path) const {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderReadResult NativeFolderAccess::Read(const std::string& path) const {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    if (!dir) return ErrorOf(errno);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return ErrorOf(errno);
            break;
        }
        const std::string name = entry->d_name;
        // Hidden folders stay out of the list; a person may still type them.
        if (name.empty() || name.front() == '.') continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) folder = IsFolder(JoinFolder(path, name));
        if (folder) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), FolderNameBefore);

    FolderListing listing;
    listing.chain = FolderChain(PathStyle::Posix(), path);
    for (const std::string& name : names) listing.subfolders.push_back(JoinFolder(path, name));
    return listing;
}

std::optional<FolderError> NativeFolderAccess::CreateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0) return ErrorOf(errno);
    return std::nullopt;
}

}  // namespace schemagen
