#pragma once

// Fixtures of the fault-injection tests: the built programs are run in a
// child of their own, where the fault is set up just before the program
// starts (a lower file size limit, an ordinary user instead of root), and the
// files around the run are checked before and after.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace schemagen::faults {

namespace fs = std::filesystem;

// The user a run that must meet permission bits is made as. Root passes every
// permission check, so as root that is 'nobody'; anyone else is checked as
// themselves.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    bool switchTo = false;  // the child must change to this user before the program starts
};

inline std::optional<Account> OrdinaryAccount() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid(), false};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return Account{nobody->pw_uid, nobody->pw_gid, true};
}

// A fresh folder under the system's temporary folder that another user may
// enter, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "faults-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Give back what a test took away, so that everything can be removed.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Hands a file or folder over to the account, as its owner would have made it.
inline void GiveTo(const fs::path& path, const Account& account) {
    if (account.switchTo && ::lchown(path.c_str(), account.uid, account.gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " over: " + std::strerror(errno));
}

inline void WriteFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The names in a folder, sorted; hidden ones (a left-over temporary file) included.
inline std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Size and content hash of a file, read a block at a time, so that a large
// input can be compared before and after a run without holding it.
struct FileFingerprint {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileFingerprint& f) {
    return os << "{size " << f.size << ", hash " << std::hex << f.hash << std::dec << "}";
}

inline FileFingerprint Fingerprint(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    FileFingerprint result{0, 14695981039346656037ULL};  // FNV-1a
    std::vector<char> block(1 << 16);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            result.hash = (result.hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ULL;
        }
        result.size += got;
    }
    return result;
}

// The fingerprints of every file below a folder, by relative path.
inline std::map<std::string, FileFingerprint> TreeFingerprints(const fs::path& folder) {
    std::map<std::string, FileFingerprint> result;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            result[fs::relative(entry.path(), folder).string()] = Fingerprint(entry.path());
    }
    return result;
}

struct ProgramRun {
    std::string program = {};
    std::vector<std::string> arguments = {};
    std::map<std::string, std::string> environment = {};  // the whole environment of the run
    fs::path workingFolder = {};
    std::string standardInput = {};
    // RLIMIT_FSIZE, as a shell's ulimit sets it: SIGXFSZ keeps its default
    // action, so a program that does not deal with the signal is ended by it.
    std::optional<rlim_t> fileSizeLimit = {};
    bool ignoreFileSizeSignal = false;    // SIGXFSZ ignored by the one who starts the program
    std::optional<Account> account = {};  // run as this user
    // A run that goes on longer is ended and reported as hung; none: only the
    // test runner's own time-out guards it.
    std::optional<std::chrono::seconds> hangLimit = {};
};

struct ProgramResult {
    std::string out;         // standard output
    std::string err;         // standard error
    int status = -1;         // exit status; -1 when the program did not exit
    int signal = 0;          // the signal that ended it, if one did
    bool hung = false;       // ended by the hang limit
    std::string startError;  // why the program could not be started, if it could not
};

inline std::ostream& operator<<(std::ostream& os, const ProgramResult& r) {
    os << "status " << r.status;
    if (r.signal != 0) os << ", signal " << r.signal;
    if (r.hung) os << ", hung";
    if (!r.startError.empty()) os << ", not started: " << r.startError;
    return os << "\nstdout: " << r.out << "\nstderr: " << r.err;
}

namespace detail {

// In the child: reports why the start failed through the pipe and ends.
[[noreturn]] inline void FailStart(int reportFd, const char* what) {
    const std::string text = std::string(what) + ": " + std::strerror(errno);
    (void)!::write(reportFd, text.data(), text.size());
    ::_exit(127);
}

}  // namespace detail

inline ProgramResult RunProgram(const ProgramRun& run) {
    int inPipe[2], outPipe[2], errPipe[2], reportPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0 ||
        ::pipe2(reportPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{run.program};
    args.insert(args.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> env;
    for (const auto& [name, value] : run.environment) env.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int report = reportPipe[1];
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1], reportPipe[0]})
            ::close(fd);
        if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0)
            detail::FailStart(report, "chdir");
        if (run.fileSizeLimit) {
            ::signal(SIGXFSZ, run.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) detail::FailStart(report, "setrlimit");
        }
        if (run.account && run.account->switchTo) {
            if (::setgroups(0, nullptr) != 0) detail::FailStart(report, "setgroups");
            if (::setgid(run.account->gid) != 0) detail::FailStart(report, "setgid");
            if (::setuid(run.account->uid) != 0) detail::FailStart(report, "setuid");
        }
        ::execve(argv[0], argv.data(), envp.data());
        detail::FailStart(report, "execve");
    }
    for (int fd : {inPipe[0], outPipe[1], errPipe[1], reportPipe[1]}) ::close(fd);

    ProgramResult result;
    // Standard input is written as the child takes it, while both outputs are
    // drained, so that no pipe can fill up and stall the run.
    std::size_t inputDone = 0;
    int inFd = inPipe[1];
    if (run.standardInput.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    const auto started = std::chrono::steady_clock::now();
    int outFd = outPipe[0];
    int errFd = errPipe[0];
    char chunk[65536];
    // A child that stops reading its input must not end the test with SIGPIPE.
    struct sigaction ignorePipe {
    }, previousPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);
    while (outFd >= 0 || errFd >= 0) {
        std::vector<pollfd> fds;
        if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
        if (errFd >= 0) fds.push_back({errFd, POLLIN, 0});
        if (inFd >= 0) fds.push_back({inFd, POLLOUT, 0});
        int timeout = -1;
        if (run.hangLimit) {
            const auto left = *run.hangLimit - (std::chrono::steady_clock::now() - started);
            timeout = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            result.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == inFd) {
                const ssize_t put =
                    ::write(inFd, run.standardInput.data() + inputDone, run.standardInput.size() - inputDone);
                if (put > 0) inputDone += static_cast<std::size_t>(put);
                if ((put < 0 && errno != EAGAIN) || inputDone == run.standardInput.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const ssize_t got = ::read(p.fd, chunk, sizeof chunk);
            if (got > 0) {
                (p.fd == outFd ? result.out : result.err).append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(p.fd);
                (p.fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    char report[512];
    const ssize_t reported = ::read(reportPipe[0], report, sizeof report);
    ::close(reportPipe[0]);
    if (reported > 0) result.startError.assign(report, static_cast<std::size_t>(reported));
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace schemagen::faults
