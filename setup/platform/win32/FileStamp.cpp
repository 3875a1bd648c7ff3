#include "setup/platform/FileStamp.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

// The system's times count 100-nanosecond ticks.
void SplitTicks(LONGLONG ticks, long long& seconds, long& nanoseconds) {
    constexpr LONGLONG kTicksPerSecond = 10'000'000;
    seconds = static_cast<long long>(ticks / kTicksPerSecond);
    nanoseconds = static_cast<long>((ticks % kTicksPerSecond) * 100);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    // Opened only to be asked about, a link followed; folders too.
    const win32::Handle file(::CreateFileW(win32::Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    // Which file: its volume and its index there; its size; and the times
    // of its content's and its entry's last change.
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(file.Get(), &info) ||
        !::GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &times, sizeof times)) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                        info.nFileSizeLow);
    SplitTicks(times.LastWriteTime.QuadPart, stamp.modifiedSeconds, stamp.modifiedNanoseconds);
    SplitTicks(times.ChangeTime.QuadPart, stamp.changedSeconds, stamp.changedNanoseconds);
    return stamp;
}

}  // namespace schemagen
