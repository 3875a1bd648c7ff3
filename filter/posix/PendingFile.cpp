#include "filter/PendingFile.h"

#include "filter/Folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <vector>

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
    // The handler was reset to the default action on entry; unblocked, the
    // signal ends the program right here, also one that a fault raised and
    // that would otherwise come back at the same instruction.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
}

std::vector<int> terminatingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
    signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) signals.push_back(realTime);
#endif
    return signals;
}

}  // namespace

void removePendingFileOnTermination() {
    const std::vector<int> signals = terminatingSignals();
    struct sigaction action {};
    action.sa_handler = removePendingFileAndEnd;
    // The others wait while one of them is cleaning up.
    sigemptyset(&action.sa_mask);
    for (const int other : signals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : signals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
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
