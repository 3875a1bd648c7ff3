#include "setup/platform/FolderAccess.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace schemagen {

namespace {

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
    return a < b;
}

namespace {

bool IsAtOrBelow(std::string_view path, std::string_view folder) {
    if (folder == "/") return !path.empty() && path.front() == '/';
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// Parts of a path below a folder it lies at or below.
int DepthBelow(std::string_view path, std::string_view folder) {
    const std::string_view rest = path.substr(folder.size());
    return static_cast<int>(std::count(rest.begin(), rest.end(), '/'));
}

// Where media are mounted for a person to pick: /mnt/<name>, and the places
// the desktop's automounter uses, /media/<name>, /media/<user>/<name> and
// /run/media/<user>/<name>. Mounts deeper down belong to something else.
bool IsMediaPlace(std::string_view mountPoint) {
    for (const auto& [folder, depth] :
         {std::pair<std::string_view, int>{"/mnt", 1}, {"/media", 2}, {"/run/media", 2}}) {
        if (IsAtOrBelow(mountPoint, folder) && DepthBelow(mountPoint, folder) <= depth) return true;
    }
    return false;
}

}  // namespace

std::string AbsoluteFolderPath(std::string_view base, std::string_view text) {
    std::string joined;
    if (!text.empty() && text.front() == '/') {
        joined = std::string(text);
    } else {
        joined = std::string(base);
        joined += '/';
        joined += text;
    }
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string path;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
    }
    return path.empty() ? "/" : path;
}

std::vector<std::string> FolderChain(std::string_view path) {
    std::vector<std::string> chain{"/"};
    std::size_t at = 1;
    while (at < path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        chain.emplace_back(path.substr(0, slash));
        at = slash + 1;
    }
    return chain;
}

std::string FolderShortName(std::string_view path) {
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DriveOfFolder(const std::vector<std::string>& drives, std::string_view folder) {
    std::string best;
    for (const std::string& drive : drives) {
        if (IsAtOrBelow(folder, drive) && (best.empty() || drive.size() > best.size())) best = drive;
    }
    return best;
}

std::string DecodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                         (digits[2] - '0'));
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
    const auto add = [&drives](const std::string& drive) {
        if (std::find(drives.begin(), drives.end(), drive) == drives.end()) drives.push_back(drive);
    };
    if (!home.empty()) add(AbsoluteFolderPath("/", home));

    std::istringstream lines{std::string(mountTable)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        device = DecodeMountField(device);
        mountPoint = DecodeMountField(mountPoint);
        if (mountPoint.empty() || mountPoint.front() != '/') continue;
        mountPoint = AbsoluteFolderPath("/", mountPoint);
        const bool mediaPlace = IsMediaPlace(mountPoint);
        // Pseudo file systems name no device ("proc", "tmpfs"); block devices are paths.
        const bool blockDevice = !device.empty() && device.front() == '/';
        if (mediaPlace || (blockDevice && isRemovable && isRemovable(device))) add(mountPoint);
    }
    return drives;
}

}  // namespace schemagen
