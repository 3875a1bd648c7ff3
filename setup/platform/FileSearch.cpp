#include "setup/platform/FileSearch.h"

#include <algorithm>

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
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameChar(pattern[p], name[n], ignoreCase))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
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
    if (folder.empty() || name.empty() || name.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    const PathStyle& style = PathStyle::Native();
    std::string exact = style.Join(folder, name);
    if (system::IsRegularFile(exact)) return exact;

    std::optional<std::string> best;
    ForEachMatch(folder, "*", {}, [&](std::string_view candidate, bool, bool isFile) {
        if (isFile && EqualsIgnoreCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    });
    if (!best) return std::nullopt;
    return style.Join(folder, *best);
}

NamedFileRead ReadFileCaseInsensitive(const std::string& folder, std::string_view name,
                                      std::size_t maxBytes) {
    NamedFileRead read;
    read.missing = true;
    const PathStyle& style = PathStyle::Native();
    if (folder.empty() || name.empty() ||
        std::any_of(name.begin(), name.end(), [&](char c) { return style.IsSeparator(c); })) {
        return read;
    }
    const std::string exact = style.Join(folder, name);
    const auto readAt = [&](const std::string& path) {
        static_cast<FileIfPresent&>(read) = ReadFileIfPresent(path, maxBytes);
        read.path = read.missing ? std::string() : path;
    };
    readAt(exact);
    if (!read.missing) return read;

    // Nothing under the exact name: a name that differs only in case, a
    // regular file before anything else.
    std::optional<std::string> file, other;
    const std::optional<std::string> listingError =
        ForEachMatch(folder, "*", {}, [&](std::string_view candidate, bool, bool isFile) {
            if (!EqualsIgnoreCase(candidate, name)) return;
            std::optional<std::string>& best = isFile ? file : other;
            if (!best || candidate < *best) best = std::string(candidate);
        });
    if (listingError) {
        read.missing = false;
        read.path = exact;
        read.reason = "its folder cannot be listed: " + *listingError;
        return read;
    }
    if (file || other) readAt(style.Join(folder, file ? *file : *other));
    return read;
}

CaseBlindFolder::CaseBlindFolder(const std::string& folder) {
    ForEachMatch(folder, "*", {}, [&](std::string_view name, bool, bool isFile) {
        if (isFile) names_.emplace_back(AsciiLower(name), name);
    });
    std::sort(names_.begin(), names_.end());
}

std::optional<std::string> CaseBlindFolder::Find(std::string_view name) const {
    const std::string folded = AsciiLower(name);
    const auto first =
        std::lower_bound(names_.begin(), names_.end(), folded,
                         [](const auto& entry, const std::string& key) { return entry.first < key; });
    if (first == names_.end() || first->first != folded) return std::nullopt;
    for (auto it = first; it != names_.end() && it->first == folded; ++it) {
        if (it->second == name) return it->second;
    }
    return first->second;
}

}  // namespace schemagen
