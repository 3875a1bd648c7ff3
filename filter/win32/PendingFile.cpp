#include "filter/PendingFile.h"

#include <windows.h>

#include <atomic>

#include "filter/Folder.h"
#include "filter/win32/Wide.h"

namespace hashfix {

namespace {

// Written by the program, read by the console's handler thread: the flag is
// set only once the path is complete, and cleared before the path changes.
// The file is created shared for deletion, so it can be removed while open.
std::atomic<bool> pendingSet{false};
wchar_t pendingPath[MAX_PATH + kPendingNameCapacity] = {};

BOOL WINAPI removePendingFileAndEnd(DWORD) {
    if (pendingSet.load(std::memory_order_acquire)) ::DeleteFileW(pendingPath);
    // The next handler, the system's own, ends the program.
    return FALSE;
}

}  // namespace

void removePendingFileOnTermination() {
    ::SetConsoleCtrlHandler(removePendingFileAndEnd, TRUE);
}

void setPendingFile(const Folder& folder, const char* name) {
    pendingSet.store(false, std::memory_order_release);
    const std::wstring wide = win32::widen(folder.pathOf(name));
    // A path cut short could be another file's.
    if (wide.size() >= sizeof pendingPath / sizeof pendingPath[0]) return;
    wide.copy(pendingPath, wide.size());
    pendingPath[wide.size()] = L'\0';
    pendingSet.store(true, std::memory_order_release);
}

void clearPendingFile() {
    pendingSet.store(false, std::memory_order_release);
}

}  // namespace hashfix
