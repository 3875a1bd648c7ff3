#include "setup/platform/posix/PosixPipes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

extern char** environ;

namespace schemagen::posix {
namespace {

// What a child tells its parent through the start pipe.
struct StartRecord {
    char kind;  // 'P': the program's process id (from the intermediate), 'E': errno of a failed step
    int value;
};

void WriteRecord(int fd, char kind, int value) {
    const StartRecord record{kind, value};
    // A short write cannot happen for so small a record on a pipe.
    [[maybe_unused]] const ssize_t written = write(fd, &record, sizeof record);
}

// Closes every descriptor from `first` on except `keep`. Only system calls, so
// that a child may call it between fork and exec.
void CloseDescriptorsExcept(int first, int keep) {
    const auto closeRange = [](int low, int high) {
        if (low > high) return;
#ifdef SYS_close_range
        if (syscall(SYS_close_range, static_cast<unsigned>(low), static_cast<unsigned>(high), 0U) == 0)
            return;
#endif
        const long limit = sysconf(_SC_OPEN_MAX);
        const int last = std::min(high, limit > 0 && limit < INT_MAX ? static_cast<int>(limit) - 1 : 65535);
        for (int fd = low; fd <= last; ++fd) close(fd);
    };
    if (keep < first) {
        closeRange(first, INT_MAX);
    } else {
        closeRange(first, keep - 1);
        closeRange(keep + 1, INT_MAX);
    }
}

// The part of Spawn that runs in the child, between fork and exec: system calls only.
[[noreturn]] void RunChild(const SpawnRequest& request, int statusFd, int devNull, char* const* argv,
                           char* const* envp) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
    sigaction(SIGCHLD, &byDefault, nullptr);

    if (request.detached) {
        setsid();
        const pid_t program = fork();
        if (program < 0) {
            WriteRecord(statusFd, 'E', errno);
            _exit(127);
        }
        if (program > 0) {
            WriteRecord(statusFd, 'P', static_cast<int>(program));
            _exit(0);
        }
    }
    int highestTarget = -1;
    for (const ChildDescriptor& d : request.descriptors) {
        const int source = d.source >= 0 ? d.source : devNull;
        if (dup2(source, d.target) < 0) {
            WriteRecord(statusFd, 'E', errno);
            _exit(127);
        }
        highestTarget = std::max(highestTarget, d.target);
    }
    CloseDescriptorsExcept(highestTarget + 1, statusFd);
    execve(request.program.c_str(), argv, envp);
    WriteRecord(statusFd, 'E', errno);
    _exit(127);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
}

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

namespace {

// Moves a fresh descriptor to kFirstHighDescriptor or above, close-on-exec.
UniqueFd Raise(int fd, int* error) {
    if (fd < 0) {
        *error = errno;
        return UniqueFd();
    }
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, kFirstHighDescriptor);
    if (high < 0) *error = errno;
    close(fd);
    return UniqueFd(high);
}

}  // namespace

std::optional<Pipe> MakePipe(int* error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = errno;
        return std::nullopt;
    }
    Pipe pipe{Raise(ends[0], error), Raise(ends[1], error)};
    if (!pipe.read || !pipe.write) return std::nullopt;
    return pipe;
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool WriteAll(int fd, std::string_view data, Clock::time_point deadline, int* error) {
    // Block SIGPIPE in this thread for the write, and take back the one a
    // vanished reader raises, so the process-wide disposition stays untouched.
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

    bool ok = true;
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *error = errno;
            ok = false;
            break;
        }
        const int ms = MillisecondsUntil(deadline);
        pollfd p{fd, POLLOUT, 0};
        if (ms == 0 || poll(&p, 1, ms) == 0) {
            *error = ETIMEDOUT;
            ok = false;
            break;
        }
    }
    if (!ok && *error == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

bool LineReader::TakeLine(std::string& line) {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) return false;
    std::size_t length = end;
    if (length > 0 && buffer_[length - 1] == '\r') --length;
    line.assign(buffer_, 0, length);
    buffer_.erase(0, end + 1);
    return true;
}

LineReader::Status LineReader::ReadLine(int fd, std::string& line, Clock::time_point deadline, int* error) {
    for (;;) {
        if (TakeLine(line)) return Status::Line;
        if (buffer_.size() > kMaxLine) {
            buffer_.clear();
            return Status::TooLong;
        }
        if (ended_) {
            if (buffer_.empty()) return Status::End;
            line = std::move(buffer_);
            buffer_.clear();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return Status::Line;
        }
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            ended_ = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            *error = errno;
            return Status::Error;
        }
        const int ms = MillisecondsUntil(deadline);
        if (ms == 0) return Status::Timeout;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, ms);
        if (ready < 0 && errno != EINTR) {
            *error = errno;
            return Status::Error;
        }
        if (ready == 0) return Status::Timeout;
    }
}

std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::vector<std::string> out;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const auto& setting) { return setting.first == name; });
        if (!replaced) out.emplace_back(text);
    }
    for (const auto& [name, value] : settings) out.push_back(name + "=" + value);
    return out;
}

SpawnResult Spawn(const SpawnRequest& request) {
    SpawnResult result;
    // Everything the child needs is prepared here: after fork it may only make system calls.
    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(request.program);
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts = MergedEnvironment(request.environment);
    std::vector<char*> envp;
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    int error = 0;
    UniqueFd devNull = Raise(open("/dev/null", O_RDWR | O_CLOEXEC), &error);
    std::optional<Pipe> status = MakePipe(&error);
    if (!devNull || !status) {
        result.error = error != 0 ? error : EMFILE;
        return result;
    }

    const pid_t child = fork();
    if (child < 0) {
        result.error = errno;
        return result;
    }
    if (child == 0) RunChild(request, status->write.Get(), devNull.Get(), argv.data(), envp.data());

    status->write.Reset();
    int program = request.detached ? -1 : static_cast<int>(child);
    const Clock::time_point deadline = Clock::now() + request.startLimit;
    StartRecord record{};
    std::size_t have = 0;
    for (;;) {
        pollfd p{status->read.Get(), POLLIN, 0};
        const int ready = poll(&p, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // no word in time: the program is taken as started
        const ssize_t n =
            read(status->read.Get(), reinterpret_cast<char*>(&record) + have, sizeof record - have);
        if (n == 0) break;  // every copy of the write end closed: exec succeeded or the child ended
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        have += static_cast<std::size_t>(n);
        if (have < sizeof record) continue;
        have = 0;
        if (record.kind == 'P') program = record.value;
        if (record.kind == 'E') result.error = record.value;
    }
    if (request.detached) {
        // The intermediate ends right after its fork.
        ReapChild(static_cast<int>(child), std::chrono::seconds(2));
    } else if (result.error != 0) {
        ReapChild(static_cast<int>(child), std::chrono::seconds(2));
    }
    if (result.error == 0) result.pid = program;
    return result;
}

bool TryReapChild(int pid) {
    if (pid <= 0) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    return r == pid || (r < 0 && errno == ECHILD);
}

bool ReapChild(int pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return true;
    for (int round = 0; round < 2; ++round) {
        const Clock::time_point deadline = Clock::now() + limit;
        for (;;) {
            if (TryReapChild(pid)) return true;
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Still our unreaped child, so the id cannot belong to anyone else yet.
        if (round == 0) kill(pid, SIGKILL);
    }
    return false;
}

}  // namespace schemagen::posix
