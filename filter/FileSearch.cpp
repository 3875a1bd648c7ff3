#include "filter/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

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

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool isPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

FileSpecParts splitFileSpec(std::string_view filespec) {
    FileSpecParts parts;
#ifdef _WIN32
    if (filespec.size() >= 2 && filespec[1] == ':') {
        parts.drive = filespec.substr(0, 2);
        filespec.remove_prefix(2);
    }
#endif
    std::size_t folderEnd = 0;
    for (std::size_t i = 0; i < filespec.size(); ++i) {
        if (isPathSeparator(filespec[i])) folderEnd = i + 1;
    }
    parts.folder = filespec.substr(0, folderEnd);
    const std::string_view rest = filespec.substr(folderEnd);
    const std::size_t dot = rest.rfind('.');
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (matchesPlain(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return matchesPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

std::vector<FoundEntry> findEntries(const FileSpecParts& filespec) {
    std::vector<FoundEntry> found;
    const std::string folder = filespec.drive + filespec.folder;
    const std::string pattern = filespec.name + filespec.extension;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(pattern, name)) continue;
        // The folder flag is that of what the entry leads to, as the original
        // platform's search sees it; a link that leads nowhere is a file that
        // cannot be opened.
        struct stat info {};
        const std::string path = folder + std::string(name);
        const bool isFolder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        found.push_back({std::string(name), isFolder});
    }
    std::sort(found.begin(), found.end(), searchOrder);
    return found;
}

}  // namespace hashfix
