#include "setup/platform/PendingFiles.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <mutex>

#include "setup/platform/win32/Termination.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

constexpr int kSlotCount = 8;
constexpr std::size_t kLongestPath = 32768;

enum SlotState : int { kFree, kFilling, kPending };

struct Slot {
    std::atomic<int> state{kFree};
    wchar_t path[kLongestPath] = {};
};

// As in the POSIX half, the one piece of process-wide state here, for the
// same reason: the console's handler reaches nothing else.
Slot gSlots[kSlotCount];
std::mutex gTermination;
std::once_flag gHandlerInstalled;

BOOL WINAPI RemovePendingFiles(DWORD) {
    const std::lock_guard<std::mutex> held(gTermination);
    for (Slot& slot : gSlots) {
        // Created shared for deletion: removed even while it is open.
        if (slot.state.load(std::memory_order_acquire) == kPending) ::DeleteFileW(slot.path);
    }
    // The system's own handler, next in line, ends the program.
    return FALSE;
}

}  // namespace

namespace win32 {

std::unique_lock<std::mutex> HoldTermination() {
    return std::unique_lock<std::mutex>(gTermination);
}

}  // namespace win32

bool PendingFile::Track(const std::string& path) {
    Forget();
    const std::wstring wide = win32::Widen(path);
    if (wide.size() >= kLongestPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::call_once(gHandlerInstalled, [] { ::SetConsoleCtrlHandler(RemovePendingFiles, TRUE); });
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = gSlots[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
        std::wmemcpy(slot.path, wide.c_str(), wide.size() + 1);
        slot.state.store(kPending, std::memory_order_release);
        slot_ = i;
        return true;
    }
    errno = EMFILE;
    return false;
}

void PendingFile::Forget() {
    if (slot_ < 0) return;
    gSlots[slot_].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

}  // namespace schemagen
