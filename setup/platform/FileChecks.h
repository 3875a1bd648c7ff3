#pragma once

#include <optional>
#include <string>

#include "setup/platform/FdStreams.h"

// What a dry run (the response mode's --check) asks of the file system to
// tell what a real run would meet, without writing where the run would.
namespace schemagen {

// Why this user could not create files in the folder: nothing when they
// may. Windows: every folder that exists counts, as its access list is not
// asked.
std::optional<FileError> CreatingRefusalIn(const std::string& folder);

// Why a start of the program at the path would fail: nothing when it names
// a program this user may start (a regular file, executable on POSIX); else
// the error the start would meet (EACCES for what is no program).
std::optional<FileError> StartRefusal(const std::string& path);

}  // namespace schemagen
