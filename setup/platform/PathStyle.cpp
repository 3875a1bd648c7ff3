/*
 * Cuts, joins and compares paths as text, with the differences between Windows and POSIX held in
 * three fields of a constant style. AddNames and MadeAbsolute resolve names, while GetParentDir
 * and DeriveCdFolders cut folders from a path as written. In the Windows style IsSeparator also
 * accepts "/", but joining, trimming and finding the parent go by the backslash alone.
 */
#include "setup/platform/PathStyle.h"

#include <algorithm>

#include "setup/platform/TextRules.h"

namespace schemagen {

const PathStyle& PathStyle::Windows() {
    static constexpr PathStyle style{'\\', true, false};
    return style;
}

const PathStyle& PathStyle::Posix() {
    static constexpr PathStyle style{'/', false, true};
    return style;
}

bool PathStyle::IsSeparator(char c) const {
    return c == separator || (hasDrives && c == '/');
}

std::string PathStyle::Join(std::string_view folder, std::string_view name) const {
    std::string path(folder);
    path += separator;
    path += name;
    return path;
}

bool PathStyle::EndsWithSeparator(std::string_view path) const {
    return !path.empty() && path.back() == separator;
}

std::string PathStyle::WithoutTrailingSeparator(std::string_view path) const {
    if (EndsWithSeparator(path)) path.remove_suffix(1);
    return std::string(path);
}

bool PathStyle::SamePath(std::string_view a, std::string_view b) const {
    return caseSensitive ? a == b : EqualsIgnoreCase(a, b);
}

std::string PathStyle::GetParentDir(std::string_view path) const {
    const std::size_t last = path.rfind(separator);
    if (last == std::string_view::npos) return std::string(path);

    if (IsPosix()) {
        // The root is the one folder whose name ends in its separator.
        if (last == 0) return "/";
        return std::string(path.substr(0, last));
    }

    // Positions from 1 as the rule counts them; a backslash at position 1 alone
    // leaves b at 0.
    const std::size_t b = last >= 1 ? last + 1 : 0;
    // "D:\SETUP" has its last backslash at position 3, so three characters stay: "D:\". For
    // "D:\A\B" it is at 5, and four stay: "D:\A".
    if (b > 3) return std::string(path.substr(0, b - 1));
    return std::string(path.substr(0, b));
}

std::string PathStyle::FolderCase(std::string_view path) const {
    if (caseSensitive) return std::string(path);
    return AsciiLower(path);
}

// Appends to what names already holds, so ".." can also remove a name from an earlier call. The
// entries are views into text, whose characters must outlive the list.
void PathStyle::AddNames(std::string_view text, std::vector<std::string_view>& names) const {
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view name = text.substr(0, end);
        // The last name has no separator after it, and removing more characters than remain is
        // undefined, hence the min.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // A root is its own parent.
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
}

std::optional<std::string> PathStyle::MadeAbsolute(std::string_view path,
                                                   std::string_view currentFolder) const {
    if (!IsPosix()) return std::string(path);
    std::string joined;
    if (!path.starts_with(separator)) {
        // A relative path cannot be placed without a rooted current folder. With "/cd/setup",
        // "./setup.inf" is joined to "/cd/setup/./setup.inf" and comes out as
        // "/cd/setup/setup.inf".
        if (!currentFolder.starts_with(separator)) return std::nullopt;
        joined = currentFolder;
        joined += separator;
    }
    joined += path;

    std::vector<std::string_view> names;
    AddNames(joined, names);
    // When ".." has used up the names, as in "/cd/..", the loop below would return an empty string
    // instead of the root.
    if (names.empty()) return std::string(1, separator);
    std::string absolute;
    for (const std::string_view name : names) {
        absolute += separator;
        absolute += name;
    }
    return absolute;
}

CdFolders PathStyle::DeriveCdFolders(std::string_view startPath) const {
    CdFolders folders;
    folders.setupDir = GetParentDir(startPath);
    // Needs setupDir first. Dropping the separator keeps Join from doubling it when the parent is
    // a root: "D:\SETUP\setup.inf" gives "D:\", then "d:", and scriptsDir becomes "d:\scripts".
    folders.sourceRoot = WithoutTrailingSeparator(FolderCase(GetParentDir(folders.setupDir)));
    folders.scriptsDir = Join(folders.sourceRoot, "scripts");
    folders.dataDir = Join(folders.sourceRoot, "data");
    return folders;
}

}  // namespace schemagen
