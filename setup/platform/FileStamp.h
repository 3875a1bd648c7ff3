#pragma once

#include <optional>
#include <string>

namespace schemagen {

// What tells one version of a file from another: which file it is, its size,
// and when its content and its entry were last changed. A file written anew,
// or replaced by another under its name, does not keep its stamp.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    long long changedSeconds = 0;
    long changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names, a link followed; nullopt when there is
// no such file.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace schemagen
