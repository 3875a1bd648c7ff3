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
    // The current folder from the root; empty when it cannot be named.
    virtual std::string CurrentFolder() const = 0;
};

// The file system of this machine.
class NativeFileSystem final : public FileSystem {
public:
    bool FolderExists(std::string_view path) const override;
    bool CreateFolder(std::string_view path) override;
    ShortPathResult ShortPath(std::string_view path) const override;
    std::string CurrentFolder() const override;
};

// The current folder of the process, from the root. POSIX: as the shell
// that started the program names it (PWD), when that is a name of this very
// folder from the root without "." or ".."; otherwise the system's own name
// for it. Through a link the two differ: the shell's keeps the link, which
// may be there to keep a blank out of the path. Windows: the system's own
// name for it, with its drive. Empty when none can be had (the folder was
// removed, say).
std::string CurrentFolderOfProcess();

}  // namespace schemagen
