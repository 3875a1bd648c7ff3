#include "setup/platform/FileChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "setup/platform/PathStyle.h"

namespace schemagen {

bool MayCreateFilesIn(const std::string& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int ProgramStartError(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return errno;
    if (!S_ISREG(file.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return EACCES;
    return 0;
}

std::optional<std::string> MakePrivateFolder(const Environment& env, const std::string& prefix,
                                             FileError* error) {
    const std::optional<std::string> tmpdir = env.GetNonEmpty("TMPDIR");
    const std::string temp = tmpdir && tmpdir->front() == '/' ? *tmpdir : "/tmp";
    std::string pattern = PathStyle::Posix().Join(temp, prefix + "-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        if (error) *error = LastFileError();
        return std::nullopt;
    }
    return pattern;
}

void MakeFolderInTheWay(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
}

void MakeWriteProtectedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd >= 0) ::close(fd);
}

void ForbidCreatingIn(const std::string& folder) {
    ::chmod(folder.c_str(), 0500);
}

void AllowCreatingIn(const std::string& folder) {
    ::chmod(folder.c_str(), 0700);
}

}  // namespace schemagen
