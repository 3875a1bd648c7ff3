#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/platform/BoundedFile.h"

namespace schemagen {

// Wildcard file search, as Windows offers it: "*" and "?" in the
// name part only, one folder at a time, files and folders told apart.
//
// Names are byte strings: "?" stands for one byte (one character of the
// 8-bit code page the system works in), and case folding covers the ASCII
// letters only.

// True when `name` matches `pattern` as a whole: "*" matches any run of
// characters (also none), "?" exactly one, every other character itself (ASCII
// letters without regard to case when `ignoreCase`). There is no escape and no
// special meaning of "."; "*.*" needs a dot in the name.
bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase);

struct FileSearchEntry {
    std::string name;       // the file name only, as the folder holds it
    bool isFolder = false;  // a folder, or a link to one
    bool isFile = false;    // a regular file, or a link to one
    // Neither flag: something else (a broken link, a pipe, a device).
};

struct FileSearchOptions {
    bool ignoreCase = true;
};

// Calls `visit` for every entry of `folder` whose name matches `pattern`, in the
// order the folder lists them; "." and ".." are never reported. A missing
// folder reports nothing; a listing that fails, at once or part way, stops
// there. Never throws on a file system error. Returns why the folder, which
// is there, could not be listed to its end (the system's words); nothing when
// it was, or when no folder is there at all.
std::optional<std::string> ForEachMatch(
    const std::string& folder, std::string_view pattern, const FileSearchOptions& options,
    const std::function<void(std::string_view name, bool isFolder, bool isFile)>& visit);

// The same search, collected. Listing order; callers that show names sort them.
std::vector<FileSearchEntry> SearchFolder(const std::string& folder, std::string_view pattern,
                                          const FileSearchOptions& options = {});

// The path of the regular file called `name` (a plain file name) in `folder`:
// the exact name when such a file exists, else a file whose name differs only
// in the case of ASCII letters. Where several differ only in case, the one
// first in ordinal order of its name is taken, so the choice does not depend on
// the listing order. nullopt when there is none; folders are never taken.
std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, std::string_view name);

// A file that may rightly be absent, read under the name `name` in `folder`
// (see ReadFileIfPresent). Found as FindFileCaseInsensitive finds a file, but
// whatever holds the name is taken, so that the caller can say why it cannot
// be read: the exact name when anything is there; else, of the names that
// differ only in case, the first regular file in ordinal order, else the first
// other entry. `missing` when nothing holds the name in any case, or the
// folder itself is missing; a folder that cannot be listed is a failure.
struct NamedFileRead : FileIfPresent {
    std::string path;  // what was read or failed; empty when missing
};
NamedFileRead ReadFileCaseInsensitive(const std::string& folder, std::string_view name, std::size_t maxBytes);

// The regular files of one folder, listed once, for many look-ups of names
// without regard to case: a setup script names every data file of a folder
// that may hold thousands.
class CaseBlindFolder {
public:
    explicit CaseBlindFolder(const std::string& folder);
    // The name (not the path) of the file FindFileCaseInsensitive would find
    // when the folder was listed; nullopt when there is none.
    std::optional<std::string> Find(std::string_view name) const;

private:
    // Each name behind its ASCII lower case, sorted: the names that differ in
    // case only stand together, in ordinal order.
    std::vector<std::pair<std::string, std::string>> names_;
};

}  // namespace schemagen
