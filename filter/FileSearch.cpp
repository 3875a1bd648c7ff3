#include "filter/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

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
        // Tested before the literal comparison, so that a '*' in the name cannot use up the
        // wildcard as an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The last '*' takes one more character and the rest of the pattern is tried again.
            // With "*.sqr" and "a.b.sqr" the try at the first '.' fails on 'b', and the one at the
            // second '.' succeeds.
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
    // Compared as unsigned, so bytes above 0x7F sort behind ASCII whether or not char is signed.
    return static_cast<unsigned char>(foldCase(l)) < static_cast<unsigned char>(foldCase(r));
}

// By name without regard to case; names that differ only in case by their bytes.
bool searchOrder(const FoundEntry& a, const FoundEntry& b) {
    const auto& x = a.name;
    const auto& y = b.name;
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), foldedLess)) return true;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), foldedLess)) return false;
    // Breaks the tie between names like "A.sqr" and "a.sqr"; std::sort alone would leave their
    // order open.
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
    // Without a dot, npos makes this the whole rest. "in/a.b.sqr" gives "in/", "a.b" and ".sqr".
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (matchesPlain(pattern, name)) return true;
    // "report.*" also finds "report": the name has no dot, so it is matched against "report"
    // alone.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return matchesPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // With both ends given, names of different length compare unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char l, char r) { return foldCase(l) == foldCase(r); });
}

SearchResult findEntries(int folderFd, std::string_view pattern) {
    SearchResult result;
    std::vector<FoundEntry>& found = result.entries;
    // The listing gets a descriptor of its own, which closedir closes.
    const int listingFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listingFd < 0) {
        result.error = errno;
        return result;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listingFd));
    if (!dir) {
        result.error = errno;
        ::close(listingFd);
        return result;
    }
    for (;;) {
        // The end of the listing and a failed read both give no entry.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            result.error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(pattern, name)) continue;
        FoundEntry item{std::string(name)};
        if (entry->d_type == DT_REG) {
            item.isPlainFile = true;
        } else if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // The folder flag is that of what the entry leads to, as the
            // original platform's search sees it; a link that leads nowhere
            // is a file that cannot be opened.
            struct stat info {};
            item.isFolder = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), searchOrder);
    return result;
}

}  // namespace hashfix
