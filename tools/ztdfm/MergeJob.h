#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/ztdfm/Switches.h"

namespace ztdfm {

// The parameter file schemagen writes: the folder of the source files, the
// folder of the merged files, the log file, then groups. A group is a line of
// two backslashes, the merged file's name, and its source files' names.
struct MergeGroup {
    std::string name;
    std::vector<std::string> sources;
};

struct MergeJob {
    std::string sourceFolder;
    std::string targetFolder;
    std::string logPath;
    std::vector<MergeGroup> groups;
};

// Reads the text of a parameter file (CR LF or LF lines). nullopt with the
// reason in *error when it is not one. File names must be plain names, so a
// parameter file can never make the merge write outside the target folder.
std::optional<MergeJob> ParseMergeJob(std::string_view text, std::string* error);

// The file `name` in `folder`: the exact name, else one that differs only in
// the case of ASCII letters (the first in ordinal order). nullopt when none.
std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name);

// Writes every group's merged file: its sources joined in order, under the
// group's name in the target folder, each file replaced as a whole. Writes a
// line per step into `log`. Stops early, leaving no partial file, when `stop`
// is set. False with the reason in *error when a file cannot be read or written.
bool RunMergeJob(const MergeJob& job, std::string& log, const std::atomic<bool>& stop, std::string* error);

// A merge as RunMerge starts it, on a thread of its own. It begins once
// RunMerge's answer has gone to the client (Answered), so that a merge that
// fails at once cannot end the program before the client has its answer;
// then it waits the test switches' delay, reads and checks the parameter
// file, merges, writes the log named in it (with the window handles it was
// given) and reports its end to `complete` with the completion button's
// handle and how many clicks the switches ask for. A merge that fails writes
// its log and ends the program; one stopped because the client has gone
// ends quietly.
class MergeRun {
public:
    using Completion = std::function<void(std::int32_t buttonHandle, long clicks)>;

    MergeRun(const Switches& switches, Completion complete);
    ~MergeRun();
    MergeRun(const MergeRun&) = delete;
    MergeRun& operator=(const MergeRun&) = delete;

    bool Running() const { return worker_.joinable(); }
    void Start(std::string paramFile, std::int32_t windowHandle, std::int32_t buttonHandle);
    // RunMerge's answer has gone to the client: the merge may go on.
    void Answered();
    // The client has gone: aborts what is left of the merge and waits for it.
    void Stop();

private:
    void Run(const std::string& paramFile, std::int32_t windowHandle, std::int32_t buttonHandle);

    const Switches& switches_;
    Completion complete_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    bool answered_ = false;  // guarded by mutex_
};

}  // namespace ztdfm
