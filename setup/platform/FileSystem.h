#pragma once

#include <string>
#include <string_view>

#include "setup/platform/ShortPath.h"

namespace schemagen {

// The file-system services start-up needs, behind an interface so tests can run
// the Windows forms on fakes.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Whether a folder of that name exists.
    virtual bool FolderExists(std::string_view path) const = 0;
    // Creates one folder (not its parents); false when no folder was created.
    virtual bool CreateFolder(std::string_view path) = 0;
    // The short (8.3) form of a path.
    virtual ShortPathResult ShortPath(std::string_view path) const = 0;
};

// The file system of this machine.
class NativeFileSystem final : public FileSystem {
public:
    bool FolderExists(std::string_view path) const override;
    bool CreateFolder(std::string_view path) override;
    ShortPathResult ShortPath(std::string_view path) const override;
};

}  // namespace schemagen
