#include "setup/platform/FileSearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "setup/platform/TextRules.h"
#include "setup/platform/PathStyle.h"

namespace fs = std::filesystem;

namespace schemagen {
namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameChar(char a, char b, bool ignoreCase) {
    return a == b || (ignoreCase && FoldAscii(a) == FoldAscii(b));
}

// Lists the folder without throwing; the name is cut from the entry's own path
// so that a large folder costs no extra allocation per name.
// The listing's error is passed back when the caller asks for it.
template <typename Visit>
void ListFolder(const std::string& folder, Visit&& visit, std::error_code* listingError = nullptr) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::directory_entry& entry = *it;
        std::string_view name = entry.path().native();
        if (const std::size_t slash = name.rfind(fs::path::preferred_separator);
            slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        visit(entry, name);
        it.increment(ec);
    }
    if (listingError) *listingError = ec;
}

bool IsFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_directory(ec);
}

bool IsFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec);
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

void ForEachMatch(const std::string& folder, std::string_view pattern, const FileSearchOptions& options,
                  const std::function<void(std::string_view name, bool isFolder, bool isFile)>& visit) {
    ListFolder(folder, [&](const fs::directory_entry& entry, std::string_view name) {
        if (!WildcardMatch(pattern, name, options.ignoreCase)) return;
        const bool folderEntry = IsFolder(entry);
        visit(name, folderEntry, !folderEntry && IsFile(entry));
    });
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
    if (folder.empty() || name.empty() ||
        name.find(fs::path::preferred_separator) != std::string_view::npos) {
        return std::nullopt;
    }
    const PathStyle& style = PathStyle::Native();
    std::error_code ec;
    std::string exact = style.Join(folder, name);
    if (fs::is_regular_file(exact, ec)) return exact;

    std::optional<std::string> best;
    ListFolder(folder, [&](const fs::directory_entry& entry, std::string_view candidate) {
        if (!EqualsIgnoreCase(candidate, name) || (best && candidate >= *best)) return;
        if (IsFile(entry)) best = std::string(candidate);
    });
    if (!best) return std::nullopt;
    return style.Join(folder, *best);
}

NamedFileRead ReadFileCaseInsensitive(const std::string& folder, std::string_view name,
                                      std::size_t maxBytes) {
    NamedFileRead read;
    read.missing = true;
    if (folder.empty() || name.empty() ||
        name.find(fs::path::preferred_separator) != std::string_view::npos) {
        return read;
    }
    const PathStyle& style = PathStyle::Native();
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
    std::error_code listingError;
    ListFolder(
        folder,
        [&](const fs::directory_entry& entry, std::string_view candidate) {
            if (!EqualsIgnoreCase(candidate, name)) return;
            std::optional<std::string>& best = IsFile(entry) ? file : other;
            if (!best || candidate < *best) best = std::string(candidate);
        },
        &listingError);
    if (listingError && listingError != std::errc::no_such_file_or_directory &&
        listingError != std::errc::not_a_directory) {
        read.missing = false;
        read.path = exact;
        read.reason = "its folder cannot be listed: " + listingError.message();
        return read;
    }
    if (file || other) readAt(style.Join(folder, file ? *file : *other));
    return read;
}

CaseBlindFolder::CaseBlindFolder(const std::string& folder) {
    ListFolder(folder, [&](const fs::directory_entry& entry, std::string_view name) {
        if (IsFile(entry)) names_.emplace_back(AsciiLower(name), name);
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
