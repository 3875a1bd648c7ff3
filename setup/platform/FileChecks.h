#pragma once

#include <optional>
#include <string>

#include "setup/platform/Environment.h"
#include "setup/platform/FdStreams.h"

// What a dry run (the response mode's --check) asks of the file system to
// tell what a real run would meet, without writing where the run would.
namespace schemagen {

// Whether this user may create files in the folder. Windows: every folder
// that exists counts, as its access list is not asked.
bool MayCreateFilesIn(const std::string& folder);

// The error a start of the program at the path would meet (a regular file,
// executable on POSIX), or 0 when this user may start it.
int ProgramStartError(const std::string& path);

// A new folder of this user's only, under the system's temporary folder (on
// POSIX TMPDIR, else /tmp, and never TEMP: that is the window's, often the
// log folder; on Windows the system's own), named after the prefix; its
// path, or nullopt with the reason in *error.
std::optional<std::string> MakePrivateFolder(const Environment& env, const std::string& prefix,
                                             FileError* error);

// Makes what has the path refuse what a real target refuses: a folder in
// its place, or a file its owner protected from writing.
void MakeFolderInTheWay(const std::string& path);
void MakeWriteProtectedFile(const std::string& path);
// Takes the permission to create files away from the folder, where the
// system has one (POSIX); nothing on Windows.
void ForbidCreatingIn(const std::string& folder);
// Gives it back, so that the folder can be emptied.
void AllowCreatingIn(const std::string& folder);

}  // namespace schemagen
