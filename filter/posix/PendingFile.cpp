#include "filter/PendingFile.h"

#include "filter/Folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace hashfix {

namespace {

// Written by the program, read by the handler: the descriptor is set only
// once the name is complete, and cleared before the name changes.
volatile std::sig_atomic_t pendingFolder = -1;
char pendingName[kPendingNameCapacity] = {};

extern "C" void removePendingFileAndEnd(int signalNumber) {
    // Only async-signal-safe calls here.
    const int folder = pendingFolder;
    if (folder >= 0) ::unlinkat(folder, pendingName, 0);
    // The handler was reset to the default action on entry, and the signal is
    // blocked until the handler returns; then it ends the program.
    ::raise(signalNumber);
}

}  // namespace

void removePendingFileOnTermination() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removePendingFileAndEnd;
        sigemptyset(&action.sa_mask);
        // The other two wait while one of them is cleaning up.
        for (const int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void setPendingFile(const Folder& folder, const char* name) {
    const int folderFd = static_cast<int>(folder.handle());
    pendingFolder = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::size_t length = std::strlen(name);
    // A name cut short could be another file's.
    if (length >= kPendingNameCapacity) return;
    std::memcpy(pendingName, name, length);
    pendingName[length] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingFolder = folderFd;
}

void clearPendingFile() {
    pendingFolder = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace hashfix
