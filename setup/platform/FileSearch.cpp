/*
 * Matches names against wildcard patterns byte by byte, and finds files by name without regard to
 * ASCII case. SearchFolder and FindFileCaseInsensitive both take their entries from ForEachMatch;
 * the latter turns to it only when the exact name is no regular file.
 */
#include "setup/platform/FileSearch.h"

#include "setup/platform/PathStyle.h"
#include "setup/platform/SystemFiles.h"
#include "setup/platform/TextRules.h"

namespace schemagen {
namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameChar(char a, char b, bool ignoreCase) {
    return a == b || (ignoreCase && FoldAscii(a) == FoldAscii(b));
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
    // Greedy walk that returns to the last "*" on a mismatch: linear in practice,
    // and never worse than pattern length times name length.
    std::size_t p = 0, n = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so that a "*" in the name cannot use up the
        // pattern's wildcard.
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameChar(pattern[p], name[n], ignoreCase))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Lets the last "*" take one more character and tries again behind it. With "*ab" and
            // "aab", "b" fails against the second "a", so the star takes the first "a" and "ab"
            // then matches.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<FileSearchEntry> SearchFolder(const std::string& folder, std::string_view pattern,
                                          const FileSearchOptions& options) {
    std::vector<FileSearchEntry> found;
    ForEachMatch(folder, pattern, options, [&](std::string_view name, bool isFolder, bool isFile) {
        found.push_back({std::string(name), isFolder, isFile});
    });
    return found;
}

std::optional<std::string> FindFileCaseInsensitive(const std::string& folder, std::string_view name) {
    // A separator in the name could lead the joined path out of the folder.
    if (folder.empty() || name.empty() || name.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    const PathStyle& style = PathStyle::Native();
    std::string exact = style.Join(folder, name);
    if (system::IsRegularFile(exact)) return exact;

    std::optional<std::string> best;
    ForEachMatch(folder, "*", {}, [&](std::string_view candidate, bool, bool isFile) {
        // Keeps the smallest name in byte order: of "ReadMe" and "README" the second wins, as "E"
        // sorts before "e".
        if (isFile && EqualsIgnoreCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    });
    if (!best) return std::nullopt;
    return style.Join(folder, *best);
}

}  // namespace schemagen
