#include "setup/platform/PendingFiles.h"

#include "setup/platform/posix/TerminationSignals.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace schemagen {
namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlotCount = 8;

enum SlotState : int { kFree, kFilling, kPending };

struct Slot {
    std::atomic<int> state{kFree};
    pid_t owner = 0;  // a forked child that has not yet run its program must not remove its parent's files
    char path[PATH_MAX] = {};
};

// The one piece of process-wide state here, and it has to be: a signal handler
// can reach nothing but globals. The paths lie in fixed buffers, so that the
// handler neither allocates nor takes a lock.
Slot gSlots[kSlotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

std::once_flag gHandlersInstalled;

extern "C" void RemovePendingFilesAndEnd(int signal) {
    const pid_t self = ::getpid();
    for (Slot& slot : gSlots) {
        if (slot.state.load(std::memory_order_acquire) == kPending && slot.owner == self) ::unlink(slot.path);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    for (const int signal : kTerminationSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = RemovePendingFilesAndEnd;
        sigemptyset(&handler.sa_mask);
        // A second signal waits until the first has removed the files.
        for (const int other : kTerminationSignals) sigaddset(&handler.sa_mask, other);
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace

bool PendingFile::Track(const std::string& path) {
    Forget();
    if (path.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::call_once(gHandlersInstalled, InstallHandlers);
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = gSlots[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.owner = ::getpid();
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

TerminationSignalsHeld::TerminationSignalsHeld() {
    sigset_t held{};
    sigemptyset(&held);
    for (const int signal : kTerminationSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace schemagen
