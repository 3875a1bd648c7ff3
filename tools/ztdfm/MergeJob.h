#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct MergeOutcome {
    enum class State { Done, Stopped, Failed } state = State::Done;
    std::string log;      // the log's text so far
    std::string logPath;  // where a failure's log goes; empty when the log itself is what failed
    std::string why;      // a failure's reason
};

// The merge of a parameter file, as a RunMerge starts it: reads and checks
// the file, merges (nothing with `noMerge`; a failure with `failMerge`) and
// writes the log named in it.
MergeOutcome MergeParameterFile(const std::string& paramFile, bool failMerge, bool noMerge,
                                const std::atomic<bool>& stop);

// Writes a failed merge's log, ending with the reason, where the outcome says.
void WriteFailureLog(const MergeOutcome& failed);

}  // namespace ztdfm
