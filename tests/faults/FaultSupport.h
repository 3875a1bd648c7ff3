#pragma once

// Fixtures of the fault-injection tests: the built programs are run in a
// child of their own, where the fault is set up just before the program
// starts (a lower file size limit, an ordinary user instead of root), and the
// files around the run are checked before and after.

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "tests/support/ScratchFiles.h"

namespace schemagen::faults {

namespace fs = std::filesystem;

using testing::Account;
using testing::Listing;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunProgram;
using testing::WriteFile;

// The user a run that must meet permission bits is made as. Root passes every
// permission check, so as root that is 'nobody'; anyone else is checked as
// themselves.
inline std::optional<Account> OrdinaryAccount() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid(), false};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return Account{nobody->pw_uid, nobody->pw_gid, true};
}

// A scratch folder that the ordinary account may enter.
class ScratchFolder : public testing::ScratchFolder {
public:
    ScratchFolder() : testing::ScratchFolder("faults-test", true) {}
};

// Hands a file or folder over to the account, as its owner would have made it.
inline void GiveTo(const fs::path& path, const Account& account) {
    if (account.switchTo && ::lchown(path.c_str(), account.uid, account.gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " over: " + std::strerror(errno));
}

// The account for a case that must meet permission bits, which root would
// pass. The folders the run writes into are handed to it, with all they hold
// when `recursive`; the program is started as it once with the probe
// arguments, so that a case says so when it cannot be run as that user.
inline Account OrdinaryUserFor(const std::string& program, const std::vector<std::string>& probe,
                               std::initializer_list<fs::path> writable, bool recursive = false) {
    const std::optional<Account> account = OrdinaryAccount();
    if (!account) {
        ADD_FAILURE() << "running as root, and there is no user 'nobody' to run the case as";
        return {};
    }
    for (const fs::path& folder : writable) {
        GiveTo(folder, *account);
        if (!recursive) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) GiveTo(entry.path(), *account);
    }
    const ProgramResult started = RunProgram({.program = program, .arguments = probe, .account = account});
    EXPECT_EQ(started.startError, "") << fs::path(program).filename().string()
                                      << " cannot be started as the ordinary user";
    return *account;
}

// Sets the umask of the test process, which a run started meanwhile inherits,
// and puts the earlier one back at the end of the scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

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

// A setup script with the creation date and time of its header left out.
inline std::string WithoutDate(const std::string& script) {
    const std::size_t start = script.find("\r\n") + 2;
    return script.substr(0, start) + script.substr(script.find("\r\n", start));
}

// Compares two scripts of megabytes; a failure names the first difference
// rather than printing both.
inline ::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto diverge = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(diverge.first - actual.begin());
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ": \""
                                         << actual.substr(at, 60) << "\" instead of \"" << expected.substr(at, 60)
                                         << "\"";
}

// A copy of the sample CD in a scratch folder the ordinary account may
// enter, with output, temporary and home folders of its own, and schemagen
// run on it in the response-file mode. Nothing of the machine's own
// environment reaches a run, and no tool set is installed unless a case
// writes the registry file.
class SchemagenOnCd {
public:
    SchemagenOnCd() {
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", Cd(), fs::copy_options::recursive);
        for (const fs::path& folder : {Out(), Temp(), Home()}) fs::create_directory(folder);
    }

    fs::path Cd() const { return cdScratch_.path() / "cd"; }
    fs::path Out() const { return cdScratch_.path() / "out"; }
    fs::path Temp() const { return cdScratch_.path() / "temp"; }
    fs::path Home() const { return cdScratch_.path() / "home"; }
    fs::path RegistryFile() const { return cdScratch_.path() / "user.reg"; }

    // The [Setup] section of a run on the CD into the scratch output folder,
    // five lines; a case adds what it needs behind them.
    std::string SetupSection(const std::string& platform = "ORACLE",
                             const std::string& applications = "PY-ENG", bool merge = false) const {
        return "[Setup]\nPlatform=" + platform + "\nApplications=" + applications +
               "\nMergeDbFiles=" + (merge ? "1" : "0") + "\nOutputDir=" + Out().string() + "\n";
    }

    // The run of schemagen on the CD with this response file (written under
    // `fileName` in the scratch folder), ready for RunProgram or TracedProgram.
    ProgramRun ResponseRun(const std::string& response, const std::string& fileName = "run.rsp") const {
        const fs::path file = cdScratch_.path() / fileName;
        WriteFile(file, response);
        ProgramRun run;
        run.program = SCHEMAGEN_PATH;
        run.arguments = {(Cd() / "setup/setup.inf").string(), "/S", "--response", file.string()};
        // A Qt platform that does not exist makes any use of the window toolkit fail.
        run.environment = {{"TEMP", Temp().string()},
                           {"HOME", Home().string()},
                           {"XDG_DATA_HOME", (Home() / "data").string()},
                           {"XDG_CONFIG_HOME", (Home() / "config").string()},
                           {"SCHEMAGEN_REGISTRY", RegistryFile().string()},
                           {"QT_QPA_PLATFORM", "no-such-platform"}};
        return run;
    }

    // The line of a run whose response file (written under `fileName`) gives
    // no access password: the platform's default is used, never printed.
    std::string DefaultPasswordNote(const std::string& platformName = "Oracle",
                                    const std::string& fileName = "run.rsp") const {
        return (cdScratch_.path() / fileName).string() +
               ": no AccessPassword and no --password-stdin: the setup script gets the default access "
               "password "
               "for " +
               platformName + " from the program settings\n";
    }

    // The summary as the response-file mode prints it on standard output.
    std::string CdSummary(const std::string& scriptName) const {
        std::string folder = Out().string();
        for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script files in " +
               folder + "\n\n" + scriptName + "\n";
    }

    ScratchFolder cdScratch_;
};

// A built program run under ptrace, so that a test can hold it at a moment
// it recognises (the entry to a system call) and act there, sending it a
// signal or running another program meanwhile, without any timing. Its
// standard output and error go to files.
class TracedProgram {
public:
    // What the program is about to do, shown at the entry to a system call.
    using Moment = std::function<bool(pid_t pid, const __ptrace_syscall_info& call)>;

    TracedProgram(const ProgramRun& run, const fs::path& outFile, const fs::path& errFile) {
        std::vector<std::string> args{run.program};
        args.insert(args.end(), run.arguments.begin(), run.arguments.end());
        std::vector<std::string> env;
        for (const auto& [name, value] : run.environment) env.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        int status = 0;
        // The first stop is at the start of the new program.
        if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
            ended_ = true;
            status_ = status;
            return;
        }
        // A program that starts itself again (as a sanitizer run-time may)
        // stops at an event, not with a signal that would end it.
        ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    }
    ~TracedProgram() {
        if (ended_) return;
        ::kill(pid_, SIGKILL);
        if (traced_) ::ptrace(PTRACE_DETACH, pid_, nullptr, 0);
        Wait();
    }
    TracedProgram(const TracedProgram&) = delete;
    TracedProgram& operator=(const TracedProgram&) = delete;

    // Lets the program run until it enters a system call at which `moment`
    // holds, and holds it there; false when it ended first.
    bool RunUntil(const Moment& moment) {
        __ptrace_syscall_info call{};
        while (NextCallStop(call)) {
            if (call.op == PTRACE_SYSCALL_INFO_ENTRY && moment(pid_, call)) return true;
        }
        return false;
    }

    // Lets the held system call run and makes it return the error instead,
    // as a failing disk would; false when the program ended first, or when
    // this machine's registers are not known here.
    bool FailHeldCall(int error) {
        __ptrace_syscall_info call{};
        while (NextCallStop(call)) {
            if (call.op == PTRACE_SYSCALL_INFO_EXIT) return SetResult(-static_cast<long long>(error));
        }
        return false;
    }

    // Sends the signal to the held program; it is delivered once the system
    // call it stands at is done, after the program was let go.
    void Signal(int signalNumber) const { ::kill(pid_, signalNumber); }

    // Lets the program go on, no longer traced, to its end; its wait status.
    int Release() {
        if (traced_ && !ended_) ::ptrace(PTRACE_DETACH, pid_, nullptr, 0);
        traced_ = false;
        return Wait();
    }

private:
    // Lets the program run to its next stop at the entry to or the exit from
    // a system call; false when it ended first.
    bool NextCallStop(__ptrace_syscall_info& call) {
        int passOn = 0;  // a signal of the program's own, handed on at the next step
        while (traced_ && !ended_) {
            if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, passOn) != 0) return false;
            passOn = 0;
            int status = 0;
            if (::waitpid(pid_, &status, 0) != pid_) return false;
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                ended_ = true;
                status_ = status;
                return false;
            }
            if (status >> 16 != 0) continue;  // an event stop
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                passOn = WSTOPSIG(status);
                continue;
            }
            call = {};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof call, &call) > 0) return true;
        }
        return false;
    }

    // The result register at the exit from a system call.
    bool SetResult(long long value) {
#if defined(__x86_64__) || defined(__aarch64__)
        user_regs_struct regs{};
        iovec io{&regs, sizeof regs};
        if (::ptrace(PTRACE_GETREGSET, pid_, NT_PRSTATUS, &io) != 0) return false;
#if defined(__x86_64__)
        regs.rax = static_cast<unsigned long long>(value);
#else
        regs.regs[0] = static_cast<unsigned long long>(value);
#endif
        return ::ptrace(PTRACE_SETREGSET, pid_, NT_PRSTATUS, &io) == 0;
#else
        (void)value;
        return false;
#endif
    }

    int Wait() {
        if (!ended_) {
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
        }
        return status_;
    }

    pid_t pid_ = -1;
    bool traced_ = true;
    bool ended_ = false;
    int status_ = 0;
};

// The file a descriptor of a running program is open on.
inline fs::path OpenFileOf(pid_t pid, long long fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
}

}  // namespace schemagen::faults
