/*
 * Turns a parameter file into merged files on a worker thread. Start launches the thread, whose
 * Run sleeps until Answered or Stop wakes it; MergeParameterFile then reads the file, has
 * ParseMergeJob check it and RunMergeJob join the sources, and writes the log. The mutex and
 * condition variable guard the waiting, while the atomic stop flag is polled during the copying.
 * Errors travel up as text to FailMerge, which ends the process; a finished merge is reported
 * through the completion callback.
 */
#include "tools/ztdfm/MergeJob.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <utility>

namespace ztdfm {
namespace {

#ifdef _WIN32
// The run-time library's calls take the paths in the system's 8-bit code
// page, as the parameter file has them.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY | O_NOINHERIT;
// O_BINARY keeps the run-time library from changing CR LF pairs or taking Ctrl+Z for the end of a
// file.
constexpr int kReadFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
// The colon counts too, since "C:name" would lead to another drive's folder.
constexpr const char* kNameSeparators = "/\\:";
// The run-time library's rename does not replace a file, as a merge must.
int ReplaceFile(const char* from, const char* to) {
    if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return 0;
    // The caller builds its message from errno, so the Windows error is translated into one.
    errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
constexpr int kCreateMode = 0644;
constexpr const char* kNameSeparators = "/";
int ReplaceFile(const char* from, const char* to) {
    // POSIX rename replaces an existing target in one step.
    return ::rename(from, to);
}
#endif

// Takes LF and CR LF alike: "a\r\nb\n" gives "a" and "b", with no empty line after the last LF.
// Empty lines in between are kept, so an index still yields the right line number.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

// A NUL is refused because the C calls that open files would end the name there.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(kNameSeparators) == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Folds A to Z by arithmetic, independent of the locale; other bytes must be equal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string SystemError(const std::string& what, int number) {
    return what + ": " + std::strerror(number);
}

}  // namespace

// Works through the lines once. After the three heading lines, "\\", "ALL.DB", "a.db", "b.db" give
// one group ALL.DB with two sources. Trailing empty lines are dropped first, so they are not taken
// for bad names.
std::optional<MergeJob> ParseMergeJob(std::string_view text, std::string* error) {
    std::vector<std::string> lines = SplitLines(text);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() < 3 || lines[0].empty() || lines[1].empty() || lines[2].empty()) {
        *error =
            "the parameter file needs the source folder, the target folder and the log file on its first "
            "three lines";
        return std::nullopt;
    }
    // The values are matched by position to the fields of MergeJob, so their order must agree.
    MergeJob job{lines[0], lines[1], lines[2], {}};
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "\\\\") {
            if (i + 1 >= lines.size() || !IsPlainName(lines[i + 1])) {
                *error = "line " + std::to_string(i + 2) + ": a group needs the merged file's plain name";
                return std::nullopt;
            }
            // The increment consumes the name line, so the loop goes on with the first source. A
            // group without sources is accepted and yields an empty merged file.
            job.groups.push_back(MergeGroup{lines[++i], {}});
            continue;
        }
        // Also refuses an empty line between groups, as an empty name is not plain.
        if (job.groups.empty() || !IsPlainName(line)) {
            *error = "line " + std::to_string(i + 1) + ": \"" + line +
                     "\" is neither a group line (two backslashes) nor a plain file name";
            return std::nullopt;
        }
        job.groups.back().sources.push_back(line);
    }
    return job;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exact = fs::path(folder) / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    std::optional<std::string> best;
    // A folder that cannot be read ends the loop through ec, and the caller gets the same nullopt
    // as for a missing file. increment(ec) is used because ++ would throw.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Kept apart from ec, so that one entry whose type cannot be read does not end the search.
        std::error_code typeError;
        // Directory order is not fixed, so the smallest name wins: for "ABC.DB", "Abc.db" is
        // preferred to "aBC.DB" because 'A' sorts before 'a'.
        if (EqualsIgnoreCase(entry, name) && fs::is_regular_file(it->path(), typeError) &&
            (!best || entry < *best)) {
            best = entry;
        }
    }
    if (!best) return std::nullopt;
    return (fs::path(folder) / *best).string();
}

// Returns true when stopped as well, so a caller must look at `stop` to tell that from a full
// merge. Groups finished before a stop or failure stay in place.
bool RunMergeJob(const MergeJob& job, std::string& log, const std::atomic<bool>& stop, std::string* error) {
    for (const MergeGroup& group : job.groups) {
        if (stop) return true;
        const std::string target = job.targetFolder + "/" + group.name;
        // Lies in the target folder so that the final rename stays within one file system; the
        // process id keeps two running processes apart.
        const std::string partial =
            job.targetFolder + "/." + group.name + ".ztdfm-" + std::to_string(getpid());
        log += "Merging " + target + " from " + std::to_string(group.sources.size()) + " files\n";
        const int out = open(partial.c_str(), kCreateFlags, kCreateMode);
        if (out < 0) {
            *error = SystemError("cannot create " + partial, errno);
            return false;
        }
        bool ok = true;
        long long total = 0;
        for (const std::string& name : group.sources) {
            const std::optional<std::string> source = FindFileIgnoringCase(job.sourceFolder, name);
            if (!source) {
                *error = "the source file " + job.sourceFolder + "/" + name + " does not exist";
                ok = false;
                break;
            }
            const int in = open(source->c_str(), kReadFlags);
            if (in < 0) {
                *error = SystemError("cannot open " + *source, errno);
                ok = false;
                break;
            }
            long long bytes = 0;
            char buffer[65536];
            for (;;) {
                // Looked at before each block, so a stop waits for at most one block of 65536
                // bytes.
                if (stop) break;
                const ssize_t n = read(in, buffer, sizeof buffer);
                // A signal interrupted the call before it read anything; the read is simply
                // repeated.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    *error = SystemError("cannot read " + *source, errno);
                    ok = false;
                    break;
                }
                if (n == 0) break;
                // write may take less than it is given: if 40000 of 65536 bytes go out, the next
                // round sends the other 25536.
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
                    if (w < 0 && errno == EINTR) continue;
                    if (w < 0) {
                        *error = SystemError("cannot write " + partial, errno);
                        ok = false;
                        break;
                    }
                    done += w;
                }
                // The break above leaves only the writing loop; this one leaves the reading loop.
                if (!ok) break;
                bytes += n;
            }
            close(in);
            if (!ok || stop) break;
            log += "  " + *source + " (" + std::to_string(bytes) + " bytes)\n";
            total += bytes;
        }
        // close can report a write error that came late, so it is checked before the file counts
        // as complete. It runs in any case, but an earlier error's text is kept.
        if (close(out) != 0 && ok) {
            *error = SystemError("cannot write " + partial, errno);
            ok = false;
        }
        if (!ok || stop) {
            unlink(partial.c_str());
            return ok;
        }
        // The old merged file stays untouched up to here.
        if (ReplaceFile(partial.c_str(), target.c_str()) != 0) {
            *error = SystemError("cannot write " + target, errno);
            unlink(partial.c_str());
            return false;
        }
        log += "Merged " + target + ": " + std::to_string(total) + " bytes\n";
    }
    return true;
}

namespace {

struct MergeOutcome {
    enum class State { Done, Stopped, Failed } state = State::Done;
    std::string log;      // the log's text so far
    std::string logPath;  // where a failure's log goes; empty when the log itself is what failed
    std::string why;      // a failure's reason
};

// Reads and checks the parameter file, merges (nothing with `noMerge`; a
// failure with `failMerge`) and writes the log named in it, which begins
// with `header`.
MergeOutcome MergeParameterFile(const std::string& paramFile, const std::string& header, bool failMerge,
                                bool noMerge, const std::atomic<bool>& stop) {
    MergeOutcome outcome;
    // Its result is a copy of the outcome, with the log gathered so far, so each error path can
    // return it directly.
    const auto failed = [&](std::string logPath, std::string why) {
        outcome.state = MergeOutcome::State::Failed;
        outcome.logPath = std::move(logPath);
        outcome.why = std::move(why);
        return outcome;
    };
    outcome.log = header;
    std::ifstream in(paramFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file does not fail here, as that marks only the string stream; ParseMergeJob
    // refuses it.
    if (!in) return failed("", "cannot read the parameter file " + paramFile);
    std::string why;
    const std::optional<MergeJob> job = ParseMergeJob(text.str(), &why);
    if (!job) return failed("", "the parameter file " + paramFile + " is not usable: " + why);
    // Comes after the parsing because the failure's log needs the path from the file.
    if (failMerge) return failed(job->logPath, "the merge fails as ZTDFM_FAIL asks");
    if (noMerge) {
        outcome.log += "Nothing was merged, as ZTDFM_NO_MERGE asks.\n";
    } else {
        if (!RunMergeJob(*job, outcome.log, stop, &why)) return failed(job->logPath, why);
        // A stop that arrives just after the last group also ends here, so the merged files may be
        // complete without a log.
        if (stop) {
            outcome.state = MergeOutcome::State::Stopped;
            return outcome;
        }
        outcome.log += "The merge is complete: " + std::to_string(job->groups.size()) + " merged files.\n";
    }
    std::ofstream out(job->logPath, std::ios::binary | std::ios::trunc);
    out << outcome.log;
    // Flushes the buffer, so that a full disk shows in the stream's state tested next.
    out.close();
    if (!out) return failed("", "cannot write the log " + job->logPath);
    return outcome;
}

// Writes a failed merge's log, ending with the reason, and ends the program.
// Only standard error is flushed: flushing every stream could wait for a lock
// that another thread holds on standard input while it waits for a request.
[[noreturn]] void FailMerge(const MergeOutcome& failed) {
    // The stream closes at the end of this block, which puts the log out before _Exit, since that
    // flushes no C++ streams.
    if (!failed.logPath.empty()) {
        std::ofstream out(failed.logPath, std::ios::binary | std::ios::trunc);
        out << failed.log << "Error: " << failed.why << "\nThe merge has failed.\n";
    }
    std::cerr << "ztdfm: the merge has failed: " << failed.why << std::endl;
    // exit would run static destructors on this worker thread while other threads still use those
    // objects.
    std::_Exit(1);
}

}  // namespace

// Keeps a reference to the switches, which must outlive this object. The callback is later called
// on the worker thread.
MergeRun::MergeRun(const Switches& switches, Completion complete)
    : switches_(switches), complete_(std::move(complete)) {}

// Destroying a std::thread that is still joinable would terminate the program.
MergeRun::~MergeRun() {
    Stop();
}

// Not to be called while Running() is true: assigning over a joinable thread terminates the
// program. stop_ and answered_ are never reset, so one object serves one merge.
void MergeRun::Start(std::string paramFile, std::int32_t windowHandle, std::int32_t buttonHandle) {
    worker_ = std::thread([this, paramFile = std::move(paramFile), windowHandle, buttonHandle] {
        Run(paramFile, windowHandle, buttonHandle);
    });
}

void MergeRun::Answered() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Further calls have no effect. A call before Start is not lost either, as Run tests the
        // flag before it sleeps.
        if (answered_) return;
        answered_ = true;
    }
    wake_.notify_all();
}

void MergeRun::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex although it is atomic; otherwise Run could test it, miss the
        // notification and then sleep on.
        stop_ = true;
    }
    wake_.notify_all();
    // Must not be reached from the completion callback, because a thread cannot join itself. The
    // test allows a second Stop, or one without a Start.
    if (worker_.joinable()) worker_.join();
}

void MergeRun::Run(const std::string& paramFile, std::int32_t windowHandle, std::int32_t buttonHandle) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return answered_ || stop_.load(); });
        if (switches_.delayMs > 0) {
            // Waits for the stop flag alone, so a stray wake-up does not shorten the delay, while
            // a stop ends it at once.
            wake_.wait_for(lock, std::chrono::milliseconds(switches_.delayMs),
                           [this] { return stop_.load(); });
        }
    }
    if (stop_) return;
    const std::string header = "ZTDFM merge log\nParameter file: " + paramFile +
                               "\nWindow handle: " + std::to_string(windowHandle) +
                               "\nCompletion button: " + std::to_string(buttonHandle) + "\n";
    const MergeOutcome merged =
        MergeParameterFile(paramFile, header, SameSwitch(switches_.fail, "Merge"), switches_.noMerge, stop_);
    if (merged.state == MergeOutcome::State::Failed) FailMerge(merged);
    // With neverComplete the files and the log are written, but the end is not reported.
    if (merged.state == MergeOutcome::State::Stopped || switches_.neverComplete) return;
    complete_(buttonHandle, switches_.clicks);
}

}  // namespace ztdfm
