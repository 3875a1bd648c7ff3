#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/FdStreams.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/scripts/ScriptText.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

struct SetupState;
class ProductCodeFile;

// The main window's fields that the command may send the user back to.
enum class ScriptField {
    None,
    OutputDir,
    LogDir,
    DatabaseName,
    AccessId,
    AccessPassword,
    ConnectId,
    TableStorageGroup,
    IndexStorageGroup,
    TableOwner,
};

// What the command reads from the main window, as plain values.
struct CreateScriptsInput {
    std::string outputDirText;               // txtLWSOutputDir
    std::string logDirText;                  // txtLogDir
    bool mergeChecked = false;               // chkDAT
    std::vector<std::string> createEntries;  // lstCreate, in list order
    ParameterValues params;                  // the parameter text boxes
    bool chainChecked = true;                // chkChain
};

// Values the main window keeps for its whole life.
struct ScriptRunState {
    std::string lastScriptName;  // file name of the setup script completed last
    bool mergeActive = false;    // a merge started by the command has not reported its end
};

// Folders the command formed from the window's fields, handed to the merge start.
struct ScriptFolders {
    std::string outputDir;  // output folder without a trailing separator
    std::string logPrefix;  // log folder with a trailing separator
};

// The data file merge, started between ordering the work list and writing
// the setup script while Merge DB Files is checked.
class MergeStarter {
public:
    virtual ~MergeStarter() = default;
    // Either reports its failure and returns false, which ends the command,
    // or replaces workList by the reduced list and returns true.
    virtual bool Start(SetupState& state, UiHost& host, const ScriptFolders& folders,
                       std::vector<std::string>& workList, ScriptRunState& run) = 0;
};

class ScriptSink;

struct ScriptOptions {
    // The style of the folder names typed into the window and written into the
    // script; files themselves are always opened the native way.
    const PathStyle* style = &PathStyle::Native();
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // What a relative folder of the window is read from.
    std::function<std::string()> currentFolder = CurrentFolderOfProcess;
    // Where the setup script goes; none: staged into the output folder and
    // renamed into place.
    ScriptSink* sink = nullptr;
};

enum class CreateScriptsResult {
    NothingToWrite,   // the scripts-to-create list is empty
    FieldRefused,     // a folder or parameter field was refused; fieldToSelect says which
    MergeEnded,       // the merge start reported a failure and ended the command
    FileError,        // reading the product code file or writing the setup script failed; reported
    Written,          // summary shown
    WrittenMerging,   // summary follows the merge's completion
};

struct CreateScriptsOutcome {
    CreateScriptsResult result = CreateScriptsResult::NothingToWrite;
    // The field whose whole text the window selects and focuses.
    ScriptField fieldToSelect = ScriptField::None;
};

// The Create Scripts command: folder checks, work list, optional merge start,
// the setup script, and the summary or the file error report.
CreateScriptsOutcome RunCreateScripts(SetupState& state, UiHost& host, const CreateScriptsInput& input,
                                      ScriptRunState& run, MergeStarter& merge,
                                      const ScriptOptions& options = {});

// The summary the command shows, also shown by the merge's completion.
MessageRequest ScriptsCreatedMessage(const std::string& outputDirText, const std::string& scriptName);

// Writing the setup script (the command's last steps), for callers and tests
// that bring their own work list.
struct ScriptWriteRequest {
    std::vector<std::string> workList;
    bool merge = false;
    ScriptFolders folders;
    ParameterValues params;
    bool chainChecked = true;
};

struct ScriptWriteFailure {
    FileError error;
    std::string inputPath;   // the input script in hand
    std::string outputPath;  // the setup script; empty before it was formed
};

struct ScriptWriteResult {
    std::string scriptName;  // set once the setup script was formed
    std::optional<ScriptWriteFailure> failure;
};

ScriptWriteResult WriteSetupScript(SetupState& state, const ProductCodeFile& codes,
                                   const ScriptWriteRequest& request, const ScriptOptions& options = {});

}  // namespace schemagen
