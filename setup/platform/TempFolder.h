#pragma once

#include <optional>
#include <string>

#include "setup/platform/Environment.h"
#include "setup/platform/PathStyle.h"

namespace schemagen {

// The temporary folder of the command-line check: the first of TEMP, temp,
// TMP and tmp that is set and not empty, and in the POSIX style TMPDIR after
// them, else /tmp (a desktop session on Linux often sets none of them).
// nullopt in the Windows style when no variable gives a value.
std::optional<std::string> FindTempDir(const Environment& env, const PathStyle& style);

// The temporary folder the tool-set step settles on: TEMP, else TMP (each when
// not empty), else in the POSIX style TMPDIR, else the fallback folder (c:\temp
// in the Windows style, /tmp in the POSIX style). The value is taken unchanged.
std::string TempDirOrDefault(const Environment& env, const PathStyle& style);

// The folder used when the environment names none.
std::string DefaultTempDir(const PathStyle& style);

}  // namespace schemagen
