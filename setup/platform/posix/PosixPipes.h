#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Descriptors, pipes and child processes for the process start and the
// automation client. POSIX only; callers outside setup/platform use
// Process.h and Automation.h instead.
namespace schemagen::posix {

using Clock = std::chrono::steady_clock;

// A file descriptor, closed when the object goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1);
    // Hands the descriptor over to a caller that closes it itself.
    [[nodiscard]] int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// The lowest descriptor number the helpers below hand out. A child places its
// descriptors below it (0 to 9) without clobbering one it still has to place.
inline constexpr int kFirstHighDescriptor = 10;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// A pipe whose ends close on exec and lie at kFirstHighDescriptor or above.
// nullopt with errno's value in *error when the system refuses.
std::optional<Pipe> MakePipe(int* error);

// Switches a descriptor to non-blocking reads and writes.
bool SetNonBlocking(int fd);

// Milliseconds left until the deadline, rounded up, for poll(); 0 once it passed.
int MillisecondsUntil(Clock::time_point deadline);

// Writes all of `data` to a non-blocking descriptor, waiting at most until the
// deadline. A reader that has gone gives EPIPE in *error, never a SIGPIPE that
// would end this program; a deadline that passes gives ETIMEDOUT.
bool WriteAll(int fd, std::string_view data, Clock::time_point deadline, int* error);

// Reads lines from a non-blocking descriptor, keeping what follows the line
// last returned for the next call.
class LineReader {
public:
    enum class Status { Line, Timeout, End, Error, TooLong };
    static constexpr std::size_t kMaxLine = 1 << 20;

    // The next line without its line end (LF or CR LF), waiting at most until
    // the deadline (a deadline in the past reads only what is there). A last
    // line without a line end counts as a line. Error leaves errno's value in *error.
    Status ReadLine(int fd, std::string& line, Clock::time_point deadline, int* error);

private:
    bool TakeLine(std::string& line);

    std::string buffer_;
    bool ended_ = false;
};

// "NAME=value" texts: this process's environment with the given variables set,
// replacing any of the same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& settings);

struct ChildDescriptor {
    int source;  // a descriptor of this process, at kFirstHighDescriptor or above; -1 for /dev/null
    int target;  // its number in the child, below kFirstHighDescriptor
};

struct SpawnRequest {
    std::string program;
    std::vector<std::string> arguments;  // after the program's own name
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<ChildDescriptor> descriptors;  // every other descriptor is closed in the child
    // Through an intermediate process that ends at once, in a session of its
    // own: the program is then no child of this process.
    bool detached = false;
    // How long to wait for the word that the program's exec failed.
    std::chrono::milliseconds startLimit{5000};
};

struct SpawnResult {
    int pid = -1;   // the program's process id (also when detached), -1 when it did not start
    int error = 0;  // errno's value when it did not start
};

SpawnResult Spawn(const SpawnRequest& request);

// Waits, at most `limit`, for a child of this process to end, then kills it
// and waits once more as long. Only this child is waited for: other children
// and SIGCHLD handling are left alone. True when it was reaped.
bool ReapChild(int pid, std::chrono::milliseconds limit);

// Reaps the child when it has already ended; never waits.
bool TryReapChild(int pid);

}  // namespace schemagen::posix
