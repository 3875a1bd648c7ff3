#include "filter/FileSearch.h"

#include "filter/System.h"

#include <algorithm>

namespace hashfix {

namespace {

char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesPlain(std::string_view pattern, std::string_view name) {
    // Greedy match with one backtrack point, the last '*' seen: linear enough
    // and free of recursion.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool foldedLess(char l, char r) {
    return static_cast<unsigned char>(foldCase(l)) < static_cast<unsigned char>(foldCase(r));
}

// By name without regard to case; names that differ only in case by their bytes.
bool searchOrder(const FoundEntry& a, const FoundEntry& b) {
    const auto& x = a.name;
    const auto& y = b.name;
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), foldedLess)) return true;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), foldedLess)) return false;
    return x < y;
}

}  // namespace

FileSpecParts splitFileSpec(std::string_view filespec, bool (*leadByte)(char)) {
    FileSpecParts parts;
    const std::size_t driveLength = drivePartLength(filespec);
    parts.drive = filespec.substr(0, driveLength);
    filespec.remove_prefix(driveLength);
    // A double-byte character is stepped over whole: its second byte may be
    // a backslash or a dot that is neither.
    std::size_t folderEnd = 0;
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = 0; i < filespec.size(); ++i) {
        if (leadByte(filespec[i]) && i + 1 < filespec.size()) {
            ++i;
        } else if (isPathSeparator(filespec[i])) {
            folderEnd = i + 1;
            lastDot = std::string_view::npos;
        } else if (filespec[i] == '.') {
            lastDot = i;
        }
    }
    parts.folder = filespec.substr(0, folderEnd);
    const std::string_view rest = filespec.substr(folderEnd);
    const std::size_t dot = lastDot == std::string_view::npos ? std::string_view::npos : lastDot - folderEnd;
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

FileSpecParts splitFileSpec(std::string_view filespec) {
    return splitFileSpec(filespec, isLeadByte);
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (matchesPlain(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return matchesPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char l, char r) { return foldCase(l) == foldCase(r); });
}

void sortInSearchOrder(std::vector<FoundEntry>& entries) {
    std::sort(entries.begin(), entries.end(), searchOrder);
}

}  // namespace hashfix
