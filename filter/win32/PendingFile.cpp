#include "filter/PendingFile.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "filter/Folder.h"
#include "filter/win32/Wide.h"

namespace hashfix {

namespace {

// Written by the program, read by the console's handler thread: the flag is
// set only once the path is complete, and cleared before the path changes.
// The file is created shared for deletion, so it can be removed while open.
std::atomic<bool> pendingSet{false};
wchar_t pendingPath[MAX_PATH + kPendingNameCapacity] = {};

// The log's waiting lines, under a lock that the program holds only while it
// adds to them or writes them: the handler writes them out under it too.
SRWLOCK logLock = SRWLOCK_INIT;
HANDLE logFile = INVALID_HANDLE_VALUE;
char logText[kPendingLogCapacity] = {};
std::size_t logLength = 0;

// Writes out the waiting lines, the lock held; 0 or the error number. The
// log is written at its file pointer, so what went out before a failure is
// dropped from the buffer: a later write (the handler's, the close's) must
// not put it there twice.
int writeWaitingLines() {
    std::size_t done = 0;
    int error = 0;
    while (done < logLength) {
        DWORD put = 0;
        if (!::WriteFile(logFile, logText + done, static_cast<DWORD>(logLength - done), &put, nullptr)) {
            error = win32::lastErrorNumber();
            break;
        }
        if (put == 0) {
            error = EIO;
            break;
        }
        done += put;
    }
    std::memmove(logText, logText + done, logLength - done);
    logLength -= done;
    return error;
}

BOOL WINAPI removePendingFileAndEnd(DWORD) {
    if (pendingSet.load(std::memory_order_acquire)) ::DeleteFileW(pendingPath);
    ::AcquireSRWLockExclusive(&logLock);
    if (logFile != INVALID_HANDLE_VALUE) (void)writeWaitingLines();
    ::ReleaseSRWLockExclusive(&logLock);
    // The next handler, the system's own, ends the program.
    return FALSE;
}

}  // namespace

void removePendingFileOnTermination() {
    ::SetConsoleCtrlHandler(removePendingFileAndEnd, TRUE);
}

std::thread makeThreadLeavingTermination(std::function<void()> body) {
    // The console's events reach a handler on a thread of its own.
    return std::thread(std::move(body));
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

void setPendingLog(int fd) {
    ::AcquireSRWLockExclusive(&logLock);
    logFile = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    logLength = 0;
    ::ReleaseSRWLockExclusive(&logLock);
}

std::size_t addPendingLogText(std::string_view text) {
    ::AcquireSRWLockExclusive(&logLock);
    const std::size_t taken = std::min(text.size(), kPendingLogCapacity - logLength);
    std::memcpy(logText + logLength, text.data(), taken);
    logLength += taken;
    ::ReleaseSRWLockExclusive(&logLock);
    return taken;
}

bool pendingLogWaits() {
    ::AcquireSRWLockExclusive(&logLock);
    const bool waits = logFile != INVALID_HANDLE_VALUE && logLength > 0;
    ::ReleaseSRWLockExclusive(&logLock);
    return waits;
}

int writePendingLog() {
    ::AcquireSRWLockExclusive(&logLock);
    const int error = logFile != INVALID_HANDLE_VALUE ? writeWaitingLines() : 0;
    ::ReleaseSRWLockExclusive(&logLock);
    return error;
}

void clearPendingLog() {
    ::AcquireSRWLockExclusive(&logLock);
    logFile = INVALID_HANDLE_VALUE;
    logLength = 0;
    ::ReleaseSRWLockExclusive(&logLock);
}

}  // namespace hashfix
