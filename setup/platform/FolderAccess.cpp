/*
 * Brings folder text into normal form, cuts it up for display and picks drives out of a mount
 * table's text. SplitRoot decides what counts as the root, and the functions that build or cut
 * paths start from its answer. PickableDrives sends the home folder and the mount points through
 * AbsoluteFolderPath first, because its prefix and duplicate tests compare plain text. No state is
 * kept between calls, and facts about devices come in only through isRemovable.
 */
#include "setup/platform/FolderAccess.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace schemagen {

namespace {

// Works on unsigned values so that bytes above 127 sort after ASCII whether or not char is signed.
// Folding to upper case also places "_" (95) after the letters (65 to 90).
unsigned char Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

}  // namespace

bool FolderNameBefore(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // "Data" and "data" fold alike, so the exact bytes decide: 'D' (68) comes before 'd' (100).
    // Equal names give false, which a sort's comparison must do.
    return a < b;
}

namespace {

// How a text begins: with a whole root, with a drive letter alone, with one
// separator (Windows: the root of the drive at hand), or with a name.
enum class Start { Root, DriveOnly, Separator, Name };

// rest points into the text given to SplitRoot, so that text must outlive the split. For Separator
// and Name the root is empty.
struct RootSplit {
    Start start = Start::Name;
    std::string root;       // in normal form; the drive's root for DriveOnly
    std::string_view rest;  // the names after it
};

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

RootSplit SplitRoot(const PathStyle& style, std::string_view text) {
    const auto separatorAt = [&](std::size_t i) { return i < text.size() && style.IsSeparator(text[i]); };
    if (style.IsPosix()) {
        if (separatorAt(0)) return {Start::Root, std::string(1, style.separator), text.substr(1)};
        return {Start::Name, "", text};
    }
    if (text.size() >= 2 && IsLetter(text[0]) && text[1] == ':') {
        std::string root = std::string(text.substr(0, 2)) + style.separator;
        if (separatorAt(2)) return {Start::Root, std::move(root), text.substr(3)};
        return {Start::DriveOnly, std::move(root), text.substr(2)};
    }
    // Has to be tested before the single separator below, which would also match this text.
    if (separatorAt(0) && separatorAt(1)) {
        // \\server\share: the server and the share are the root together.
        std::size_t end = 2;
        // In "\\srv\share\a" the first pass stops at 5 and steps to 6, the second stops at 11. The
        // root becomes "\\srv\share\" and the rest, from 12, is "a".
        for (int names = 0; names < 2; ++names) {
            while (end < text.size() && !style.IsSeparator(text[end])) ++end;
            if (names == 0 && end < text.size()) ++end;
        }
        std::string root(text.substr(0, end));
        for (char& c : root) {
            if (style.IsSeparator(c)) c = style.separator;
        }
        root += style.separator;
        // Without a separator after the share, end + 1 lies past the text and substr would throw;
        // min turns that into an empty rest.
        return {Start::Root, std::move(root), text.substr(std::min(end + 1, text.size()))};
    }
    if (separatorAt(0)) return {Start::Separator, "", text.substr(1)};
    return {Start::Name, "", text};
}

// A matching prefix is not enough: "/mediaset" begins with "/media", but the character after the
// prefix is "s", not a separator, so it does not lie below.
bool IsAtOrBelow(const PathStyle& style, std::string_view path, std::string_view folder) {
    if (folder.empty() || path.size() < folder.size() ||
        !style.SamePath(path.substr(0, folder.size()), folder)) {
        return false;
    }
    // A root ends in its separator already.
    return path.size() == folder.size() || style.IsSeparator(folder.back()) ||
           style.IsSeparator(path[folder.size()]);
}

// Parts of a path below a folder it lies at or below.
int DepthBelow(std::string_view path, std::string_view folder) {
    // Needs a path that IsAtOrBelow has accepted, and a folder without a trailing slash.
    // "/media/alice/usb" below "/media" leaves "/alice/usb", whose two slashes give depth 2.
    const std::string_view rest = path.substr(folder.size());
    return static_cast<int>(std::count(rest.begin(), rest.end(), '/'));
}

// Where media are mounted for a person to pick: /mnt/<name>, and the places
// the desktop's automounter uses, /media/<name>, /media/<user>/<name> and
// /run/media/<user>/<name>. Mounts deeper down belong to something else.
bool IsMediaPlace(std::string_view mountPoint) {
    for (const auto& [folder, depth] :
         {std::pair<std::string_view, int>{"/mnt", 1}, {"/media", 2}, {"/run/media", 2}}) {
        if (IsAtOrBelow(PathStyle::Posix(), mountPoint, folder) && DepthBelow(mountPoint, folder) <= depth) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Collects base's names, where they apply, and the typed names in one list, so a typed ".." can
// take away a name of base: "/home/alice" with "../bob" gives "/home/bob". The names are views
// into base and text; only the returned path is a copy.
std::string AbsoluteFolderPath(const PathStyle& style, std::string_view base, std::string_view text) {
    const RootSplit from = SplitRoot(style, base);
    const RootSplit typed = SplitRoot(style, text);
    std::string root;
    std::vector<std::string_view> names;
    switch (typed.start) {
        case Start::Root:
            root = typed.root;
            break;
        case Start::DriveOnly:
            // A drive's own current folder is the one base shows when base lies on it.
            if (style.SamePath(typed.root, from.root)) {
                root = from.root;
                style.AddNames(from.rest, names);
            } else {
                root = typed.root;
            }
            break;
        case Start::Separator:
            root = from.root;
            break;
        case Start::Name:
            root = from.root;
            style.AddNames(from.rest, names);
            break;
    }
    style.AddNames(typed.rest, names);
    std::string path = root;
    for (const std::string_view name : names) {
        // A root brings its own separator, so the first name gets none: "/" and "home" give
        // "/home", not "//home".
        if (!path.empty() && !style.IsSeparator(path.back())) path += style.separator;
        path += name;
    }
    return path;
}

std::string FolderRoot(const PathStyle& style, std::string_view path) {
    return SplitRoot(style, path).root;
}

// Pushes a copy of the growing path after each name: "/home/alice" gives "/", "/home" and
// "/home/alice". A relative path has no root entry, and its chain starts with its first name.
std::vector<std::string> FolderChain(const PathStyle& style, std::string_view path) {
    const RootSplit split = SplitRoot(style, path);
    std::vector<std::string> chain;
    std::string folder = split.root;
    if (!folder.empty()) chain.push_back(folder);
    std::vector<std::string_view> names;
    style.AddNames(split.rest, names);
    for (const std::string_view name : names) {
        if (!folder.empty() && !style.IsSeparator(folder.back())) folder += style.separator;
        folder += name;
        chain.push_back(folder);
    }
    return chain;
}

std::string FolderShortName(const PathStyle& style, std::string_view path) {
    const RootSplit split = SplitRoot(style, path);
    // A root ends in its separator, so the search below would find an empty name after it.
    if (split.start == Start::Root && split.rest.empty()) return std::string(path);
    std::size_t last = path.size();
    while (last > 0 && !style.IsSeparator(path[last - 1])) --last;
    return std::string(path.substr(last));
}

std::string DriveOfFolder(const PathStyle& style, const std::vector<std::string>& drives,
                          std::string_view folder) {
    std::string best;
    for (const std::string& drive : drives) {
        // With drives "/" and "/home/alice", the folder "/home/alice/x" lies below both and the
        // longer one wins. Between drives of equal length the earlier stays.
        if (IsAtOrBelow(style, folder, drive) && (best.empty() || drive.size() > best.size())) best = drive;
    }
    return best;
}

std::string DecodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash; a shorter or non-octal one is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // "\040" gives (0 << 6) | (4 << 3) | 0 = 32, a blank.
                out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                         (digits[2] - '0'));
                // Skips the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string> PickableDrives(std::string_view mountTable, const std::string& home,
                                        const std::function<bool(const std::string& device)>& isRemovable) {
    std::vector<std::string> drives{"/"};
    // Searches the list instead of using a set, because the order of first appearance is the order
    // shown.
    const auto add = [&drives](const std::string& drive) {
        if (std::find(drives.begin(), drives.end(), drive) == drives.end()) drives.push_back(drive);
    };
    if (!home.empty()) add(AbsoluteFolderPath(PathStyle::Posix(), "/", home));

    std::istringstream lines{std::string(mountTable)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        // Decoding must follow the split into fields: a blank inside a mount point is written as
        // an escape, and decoding it earlier would cut the path in two.
        device = DecodeMountField(device);
        mountPoint = DecodeMountField(mountPoint);
        if (mountPoint.empty() || mountPoint.front() != '/') continue;
        mountPoint = AbsoluteFolderPath(PathStyle::Posix(), "/", mountPoint);
        const bool mediaPlace = IsMediaPlace(mountPoint);
        // Pseudo file systems name no device ("proc", "tmpfs"); block devices are paths.
        const bool blockDevice = !device.empty() && device.front() == '/';
        // A media place counts whatever its device is, a network share included. isRemovable may
        // be empty, and calling an empty std::function throws, so it is tested before the call.
        if (mediaPlace || (blockDevice && isRemovable && isRemovable(device))) add(mountPoint);
    }
    return drives;
}

}  // namespace schemagen
