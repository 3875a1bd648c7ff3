#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/merge/MergeParamFile.h"
#include "setup/platform/Automation.h"
#include "setup/platform/FdStreams.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

// The merge parameter file a merge start writes, in the log folder.
std::string MergeParamFilePath(const ScriptFolders& folders);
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

private:
    DataFileMergeSettings settings_;
    std::string logPath_;
};

// sourceRoot + "/bin/client/winx86/ztdfm.exe", each part found without regard
// to case when the exact name is missing; the path as built when a part is missing.
std::string MergeProgramPath(const std::string& sourceRoot);

// The messages of the merge start.
MessageRequest ParamFileErrorMessage(const FileError& error, const std::string& verb,
                                     const std::string& path);
MessageRequest SourceFileMissingMessage(const std::string& path);
MessageRequest MergeStartErrorMessage(const AutomationError& error);

}  // namespace schemagen
