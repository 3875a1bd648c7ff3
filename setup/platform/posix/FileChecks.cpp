#include "setup/platform/FileChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace schemagen {

std::optional<FileError> CreatingRefusalIn(const std::string& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
    return LastFileError();
}

std::optional<FileError> StartRefusal(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return LastFileError();
    if (!S_ISREG(file.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        errno = EACCES;
        return LastFileError();
    }
    return std::nullopt;
}

}  // namespace schemagen
