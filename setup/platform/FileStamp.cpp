/*
 * Takes a file's identity, size and times from a single stat call. Any stat failure gives nullopt,
 * a folder that may not be searched included, so nullopt alone does not prove the file is missing.
 */
#include "setup/platform/FileStamp.h"

#include <sys/stat.h>

namespace schemagen {

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<unsigned long long>(info.st_dev),
                     static_cast<unsigned long long>(info.st_ino),
                     static_cast<long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec),
                     info.st_mtim.tv_nsec,
                     static_cast<long long>(info.st_ctim.tv_sec),
                     info.st_ctim.tv_nsec};
}

}  // namespace schemagen
