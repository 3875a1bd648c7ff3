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

// The signals that can be caught and whose default action ends the program,
// besides the real-time ones (which all end it). SIGKILL and SIGSTOP cannot
// be caught; SIGCHLD, SIGCONT, SIGURG, SIGWINCH and the stop signals do not
// end the program.
constexpr int kStandardTerminationSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The signals the processor or the kernel raises when the program itself
// faults; sent by someone else they are only requests to end.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

sigset_t TerminationSignals() {
    sigset_t set{};
    sigemptyset(&set);
    for (const int signal : kStandardTerminationSignals) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

// A fault of the program's own comes with a positive code (SEGV_MAPERR,
// FPE_INTDIV, SI_KERNEL, ...); kill, raise and sigqueue give zero or less.
bool RaisedByAFault(int signal, const siginfo_t* info) {
    if (info == nullptr || info->si_code <= 0) return false;
    for (const int fault : kFaultSignals) {
        if (signal == fault) return true;
    }
    return false;
}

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

extern "C" void RemovePendingFilesAndEnd(int signal, siginfo_t* info, void*) {
    // After a fault the slots themselves may be damaged: nothing is removed
    // on their word, and the default action shows the fault as it was.
    if (!RaisedByAFault(signal, info)) {
        const pid_t self = ::getpid();
        for (Slot& slot : gSlots) {
            if (slot.state.load(std::memory_order_acquire) == kPending && slot.owner == self)
                ::unlink(slot.path);
        }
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
    const sigset_t signals = TerminationSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&signals, signal) != 1) continue;
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_sigaction = RemovePendingFilesAndEnd;
        handler.sa_flags = SA_SIGINFO;
        // A second signal waits until the first has removed the files.
        handler.sa_mask = signals;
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
    const sigset_t held = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace schemagen
