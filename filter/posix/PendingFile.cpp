#include "filter/PendingFile.h"

#include "filter/Folder.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace hashfix {

namespace {

// Written by the program, read by the handler: the descriptor is set only
// once the name is complete, and cleared before the name changes.
volatile std::sig_atomic_t pendingFolder = -1;
char pendingName[kPendingNameCapacity] = {};

// The log's waiting lines, logText[0, logLength), and where they go in the
// log: the handler writes them there, and whatever a write of the program
// put there already it puts there again unchanged. The length is cleared
// before the place moves on, so that the lines are never written behind it.
std::atomic<int> logFd{-1};
char logText[kPendingLogCapacity] = {};
std::atomic<std::size_t> logLength{0};
std::atomic<std::uint64_t> logOffset{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<std::uint64_t>::is_always_lock_free);

// Writes all of text at offset; 0 or the error number. Async-signal-safe.
int writeAt(int fd, const char* text, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, text + done, size - done, static_cast<off_t>(offset + done));
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put == 0) {
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

extern "C" void removePendingFileAndEnd(int signalNumber) {
    // Only async-signal-safe calls here.
    const int folder = pendingFolder;
    if (folder >= 0) ::unlinkat(folder, pendingName, 0);
    if (const int log = logFd.load(); log >= 0)
        (void)writeAt(log, logText, logLength.load(), logOffset.load());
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

std::thread makeThreadLeavingTermination(std::function<void()> body) {
    // A new thread starts with its maker's mask: blocked here for the moment
    // of the making, a signal waits for the main thread to take it.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : terminatingSignals()) sigaddset(&blocked, signalNumber);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::move(body));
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

void setPendingLog(int fd) {
    logFd.store(-1);
    logLength.store(0);
    logOffset.store(0);
    logFd.store(fd);
}

std::size_t addPendingLogText(std::string_view text) {
    const std::size_t length = logLength.load();
    const std::size_t taken = std::min(text.size(), kPendingLogCapacity - length);
    std::memcpy(logText + length, text.data(), taken);
    logLength.store(length + taken);
    return taken;
}

bool pendingLogWaits() {
    return logFd.load() >= 0 && logLength.load() > 0;
}

int writePendingLog() {
    const int fd = logFd.load();
    const std::size_t length = logLength.load();
    if (fd < 0 || length == 0) return 0;
    const std::uint64_t offset = logOffset.load();
    if (const int error = writeAt(fd, logText, length, offset); error != 0) return error;
    logLength.store(0);
    logOffset.store(offset + length);
    return 0;
}

void clearPendingLog() {
    logFd.store(-1);
    logLength.store(0);
}

}  // namespace hashfix
