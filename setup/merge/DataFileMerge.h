#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/merge/MergeParamFile.h"
#include "setup/platform/Automation.h"
#include "setup/platform/FdStreams.h"
#include "setup/platform/FileLock.h"
#include "setup/platform/FileStamp.h"
#include "setup/platform/Process.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

// The merge parameter file a merge start writes, in the log folder.
std::string MergeParamFilePath(const ScriptFolders& folders);
// The lock file beside it. The parameter file and the merge log have fixed
// names, and the merge program reads the parameter file by its name after
// its start: a merge holds this lock from before it writes the parameter
// file until it completes or fails, so that two runs never merge through
// one log folder at once.
std::string MergeLockPath(const ScriptFolders& folders);
// Forms the parameter file of a merge start for the work list, each source
// file checked in the data folder.
MergeParamResult FormMergeParamFile(std::ostream& out, const SetupState& state, const ScriptFolders& folders,
                                    const std::vector<std::string>& workList);

struct SetupState;

// The merge program's automation class.
inline constexpr const char* kMergeClassName = "ZTDFM.Document";

// The window handles the merge program is given: the main window's, and that
// of its hidden completion button, which the program clicks when it is done.
struct MergeWindowHandles {
    std::int32_t mainWindow = 0;        // frmDbPrompt
    std::int32_t completionButton = 0;  // btnDAT
};

// A merged file the completion finds missing, or as an earlier merge left it.
struct MergedFileProblem {
    std::string path;
    bool leftFromEarlier = false;  // it is there, but this merge did not write it
};

struct DataFileMergeSettings {
    MergeWindowHandles handles;
    // Where the class registration is, the time limits of the conversation,
    // and what the merge program's processes get in their environment.
    AutomationContext automation;
    // How long the merge start gives the register-only run of the merge
    // program to end before it creates the object.
    std::chrono::milliseconds registrationLimit{5000};
};

// The data file merge start (step 7 of Create Scripts): registers the merge
// program, writes its parameter file, checks the source files, starts the
// merge through the automation object kept in state.mergeServer, and reduces
// the work list to one element per language.
class DataFileMerge final : public MergeStarter {
public:
    explicit DataFileMerge(DataFileMergeSettings settings) : settings_(std::move(settings)) {}

    bool Start(SetupState& state, UiHost& host, const ScriptFolders& folders,
               std::vector<std::string>& workList, ScriptRunState& run) override;

    void SetHandles(const MergeWindowHandles& handles) { settings_.handles = handles; }
    // The log file the merge started last writes (logPrefix + "dbmerge.log");
    // empty before the first start.
    const std::string& LogPath() const { return logPath_; }

    // Whether the last start reported that the merge program could not be
    // started or driven; the command then still writes the setup script.
    bool StartFailed() const { return startFailed_; }
    // The merged files the last start asked for, by the names of its group lines.
    std::vector<std::string> MergedFileNames() const;

    // After the completion click: the first merged file of the last start that
    // is not in the data folder, or that is there as it was before the merge
    // started (the merge program did not write it); nullopt when every one
    // was written.
    std::optional<MergedFileProblem> CheckMergedFiles() const;
    // The merge has completed or failed: its log folder is free for another.
    void Finished() { lock_.Release(); }

private:
    struct MergedFile {
        std::string name;
        std::optional<std::string> foundBefore;  // the file under that name before the merge
        std::optional<FileStamp> stampBefore;
    };

    DataFileMergeSettings settings_;
    std::string logPath_;
    std::string dataDir_;
    std::vector<MergedFile> merged_;
    bool startFailed_ = false;
    // Held while a merge of this program's may be running through its log folder.
    FileLock lock_;
};

// sourceRoot + "/bin/client/winx86/ztdfm.exe", each part found without regard
// to case when the exact name is missing; the path as built when a part is missing.
std::string MergeProgramPath(const std::string& sourceRoot);

// The messages of the merge start.
MessageRequest ParamFileErrorMessage(const FileError& error, const std::string& verb,
                                     const std::string& path);
MessageRequest SourceFileMissingMessage(const std::string& path);
// When the register-only start of the merge program failed (`programStart`),
// the message says so, naming the program looked for, in place of the error
// it caused (the class is then not registered).
MessageRequest MergeStartErrorMessage(const AutomationError& error,
                                      const std::optional<ProcessError>& programStart = std::nullopt);
// Another run merges through the log folder.
MessageRequest MergeFolderBusyMessage(const std::string& logFolder);
// The completion came, but a merged file is missing or old.
MessageRequest MergedFileProblemMessage(const MergedFileProblem& problem, const std::string& scriptName,
                                        const std::string& logPath);
// The setup script is written, but the merge it relies on did not start.
MessageRequest MergedFilesNotMadeMessage(const std::string& scriptName,
                                         const std::vector<std::string>& mergedFiles);

}  // namespace schemagen
