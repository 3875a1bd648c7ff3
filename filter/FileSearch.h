#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hashfix {

// The parts of a Filespec. Concatenated they give the Filespec back.
struct FileSpecParts {
    std::string drive;      // "c:" on Windows; always empty on POSIX
    std::string folder;     // up to and including the last separator
    std::string name;       // up to the last '.' behind the folder
    std::string extension;  // from that '.' on
};

// The separators are those of the system (filter/System.h), and so are the
// double-byte characters stepped over; the second form takes the test for
// their first bytes from the caller.
FileSpecParts splitFileSpec(std::string_view filespec);
FileSpecParts splitFileSpec(std::string_view filespec, bool (*leadByte)(char));

// '*' matches any run of characters, '?' exactly one; letters match without
// regard to case. As on Windows, a pattern ending in ".*" also
// matches names without that dot ("*.*" matches every name).
bool matchesWildcard(std::string_view pattern, std::string_view name);

// The two names are the same but for the case of their letters, as the
// search matches them.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

struct FoundEntry {
    std::string name;  // as it is stored in the folder
    bool isFolder = false;
    // The folder's entry says it is a regular file itself, not a link or
    // anything else: its name is the only way to it from this folder.
    bool isPlainFile = false;
};

// By name without regard to case, names that differ only in case by their
// bytes: the order of the search, whatever order the system lists them in.
void sortInSearchOrder(std::vector<FoundEntry>& entries);

struct SearchResult {
    std::vector<FoundEntry> entries;
    // 0, or the error number of the listing that failed: then the entries
    // found are not all there are.
    int error = 0;
};

}  // namespace hashfix
