#include "setup/response/ScriptCheck.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "setup/catalog/ProductCatalog.h"
#include "setup/merge/DataFileMerge.h"
#include "setup/merge/MergeParamFile.h"
#include "setup/platform/FileChecks.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/response/BatchHost.h"
#include "setup/scripts/WorkList.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Control.h"
#include "setup/window/CreateScriptsButton.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The window's host, with the private folder's name put back to the output
// folder's in every message; the summary is kept back, as --check reports in
// its own words.
class CheckHost final : public UiHost {
public:
    CheckHost(UiHost& inner, std::vector<std::pair<std::string, std::string>> renames)
        : inner_(inner), renames_(std::move(renames)) {}

    MessageResult ShowMessage(const MessageRequest& request) override {
        if (IsScriptsCreatedSummary(request)) return request.defaultButton;
        MessageRequest shown = request;
        for (const auto& [from, to] : renames_) ReplaceAll(shown.text, from, to);
        return inner_.ShowMessage(shown);
    }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    void SetBusyPointer(bool busy) override { inner_.SetBusyPointer(busy); }
    void ShowForm(Form& form) override { inner_.ShowForm(form); }
    void ShowModal(Form& form) override { inner_.ShowModal(form); }
    void ShowHelp(const std::string& helpFile, int context) override { inner_.ShowHelp(helpFile, context); }
    void Watch(Watchable* source, std::function<void()> onNews) override {
        inner_.Watch(source, std::move(onNews));
    }
    std::optional<std::string> AskSaveFileName(const SaveFileRequest& request) override {
        return inner_.AskSaveFileName(request);
    }
    [[noreturn]] void EndProgram(int exitStatus) override {
        inner_.EndProgram(exitStatus);
        throw ProgramEnd{exitStatus};  // EndProgram never returns; the compiler is told so
    }

private:
    UiHost& inner_;
    std::vector<std::pair<std::string, std::string>> renames_;
};

// Why a staged file could not be made at the path (the name taken by a
// folder or by a file its owner protected, a folder that may not be written),
// found without making anything.
std::optional<FileError> StagingRefusal(const std::string& path) {
    if (std::optional<FileError> refusal = StagedFile::RefusalAt(path)) return refusal;
    if (!MayCreateFilesIn(PathStyle::Native().GetParentDir(path)))
        return FileError{EACCES, "Permission denied"};
    return std::nullopt;
}

// Gives the private folder what would make the command's writer refuse the
// output folder's file, so that it refuses the private one the same way.
void MirrorRefusal(const std::string& realPath, const std::string& privateFolder,
                   const std::string& privatePath) {
    if (const std::optional<FileError> refusal = StagedFile::RefusalAt(realPath)) {
        if (refusal->number == EISDIR) {
            MakeFolderInTheWay(privatePath);
        } else {
            MakeWriteProtectedFile(privatePath);
        }
    }
    if (!MayCreateFilesIn(PathStyle::Native().GetParentDir(realPath))) ForbidCreatingIn(privateFolder);
}

// The merge start as a run makes it, less what it writes and starts: the
// parameter file is formed in memory (each source file checked), and the DB
// Merger is started and released again without being asked to merge.
class MergeCheck final : public MergeStarter {
public:
    MergeCheck(AutomationContext automation, std::string privateDataHome)
        : automation_(std::move(automation)), privateDataHome_(std::move(privateDataHome)) {}

    bool Start(SetupState& state, UiHost& host, const ScriptFolders& folders,
               std::vector<std::string>& workList, ScriptRunState& run) override {
        const std::string paramPath = MergeParamFilePath(folders);
        if (const std::optional<FileError> refused = StagingRefusal(paramPath)) {
            host.SetBusyPointer(false);
            run.mergeActive = false;
            host.ShowMessage(ParamFileErrorMessage(*refused, "Opening", paramPath));
            return false;
        }
        std::ostringstream paramFile;
        const MergeParamResult written = FormMergeParamFile(paramFile, state, folders, workList);
        if (written.missingFile) {
            host.SetBusyPointer(false);
            host.ShowMessage(SourceFileMissingMessage(*written.missingFile));
            return false;
        }

        // A run first has the CD's merge program register itself, which
        // rewrites the registration; a program that cannot start leaves the
        // one there was. Here the CD's program is registered privately.
        AutomationContext context = automation_;
        std::optional<AutomationError> failure;
        const std::string programPath = MergeProgramPath(state.sourceRoot);
        const std::string program = Utf8FromPath(fs::absolute(PathFromUtf8(programPath)));
        std::optional<ProcessError> programStart;
        if (const int error = ProgramStartError(program); error == 0) {
            context.dataHome = privateDataHome_;
            failure = RegisterAutomationClass(context, {kMergeClassName, program});
        } else {
            programStart =
                ProcessError{error, "Cannot start " + programPath + ": " + std::strerror(error) + "."};
        }
        std::optional<AutomationRegistration> registration;
        if (!failure) {
            AutomationCreation created = CreateAutomationObject(kMergeClassName, context);
            failure = created.error;
            if (!failure) registration = FindAutomationRegistration(context, kMergeClassName, nullptr);
        }
        if (failure) {
            host.SetBusyPointer(false);
            host.ShowMessage(MergeStartErrorMessage(*failure, programStart));
            notMade_ = written.mergedFiles;
        } else {
            result_ = CheckedMerge{paramPath, registration ? registration->serverPath : program,
                                   static_cast<int>(written.reducedWorkList.size())};
        }
        workList = written.reducedWorkList;
        return true;
    }

    const std::optional<CheckedMerge>& result() const { return result_; }
    // The merged files a run would not make, its merge having failed to start.
    const std::vector<std::string>& notMade() const { return notMade_; }

private:
    AutomationContext automation_;
    std::string privateDataHome_;
    std::optional<CheckedMerge> result_;
    std::vector<std::string> notMade_;
};

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ScriptCheck::ScriptCheck(AutomationContext automation, const Environment& env)
    : automation_(std::move(automation)), env_(env) {}

ScriptCheck::~ScriptCheck() {
    RemoveScratch();
}

void ScriptCheck::RemoveScratch() {
    if (scratch_.empty()) return;
    std::error_code ec;
    // A folder made read-only to refuse the script must be writable again to be emptied.
    AllowCreatingIn(PathStyle::Native().Join(scratch_, "out"));
    fs::remove_all(PathFromUtf8(scratch_), ec);
    scratch_.clear();
}

void ScriptCheck::Run(SetupState& state, UiHost& host, const ProductCodeFile& codes,
                      const MainWindowControls& c, ScriptRunState& run) {
    script_.reset();
    merge_.reset();
    // The window's values as the Create Scripts button reads them.
    CreateScriptsInput input = CreateScriptsInputOf(c);

    // The command's own checks of the folders and fields, on the window's
    // values: with no entries it says what a run would say and stops there.
    CreateScriptsInput checksOnly = input;
    checksOnly.createEntries.clear();
    MergeCheck notStarted(automation_, "");
    if (RunCreateScripts(state, host, checksOnly, run, notStarted).result !=
            CreateScriptsResult::NothingToWrite ||
        input.createEntries.empty()) {
        return;
    }

    RemoveScratch();
    // The system's temporary folder, not TEMP: that is the window's, often the log folder.
    const PathStyle& style = PathStyle::Native();
    FileError error;
    const std::optional<std::string> scratch = MakePrivateFolder(env_, "schemagen-check", &error);
    if (!scratch) {
        host.ShowMessage({kProgramTitle, "The check cannot make its private folder:\r" + error.text,
                          MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
        return;
    }
    scratch_ = *scratch;
    const std::string privateFolder = style.Join(scratch_, "out");
    MakeFolderInTheWay(privateFolder);

    // The folder as the command forms it, without its trailing separator.
    const std::string outputFolder = style.WithoutTrailingSeparator(input.outputDirText);
    const std::string name = SetupScriptNameFor(state, codes, input.createEntries);
    const std::string realPath = style.Join(outputFolder, name);
    const std::string privatePath = style.Join(privateFolder, name);
    MirrorRefusal(realPath, privateFolder, privatePath);

    CheckHost checkHost(host, {{privatePath, realPath}, {privateFolder, outputFolder}});
    input.outputDirText = privateFolder;
    MergeCheck merge(automation_, style.Join(scratch_, "data"));
    const CreateScriptsOutcome outcome = RunCreateScripts(state, checkHost, input, run, merge);
    merge_ = merge.result();
    if (outcome.result == CreateScriptsResult::WrittenMerging && !merge.notMade().empty())
        checkHost.ShowMessage(MergedFilesNotMadeMessage(run.lastScriptName, merge.notMade()));
    if (outcome.result == CreateScriptsResult::Written ||
        outcome.result == CreateScriptsResult::WrittenMerging) {
        const std::string formed = style.Join(privateFolder, run.lastScriptName);
        if (std::optional<std::string> text = ReadWhole(formed)) {
            script_ = CheckedScript{style.Join(outputFolder, run.lastScriptName), std::move(*text)};
        }
    }
    RemoveScratch();
}

std::string ScriptCheck::Report() const {
    std::string report;
    if (script_) {
        std::vector<std::string> sections;
        int lines = 0;
        std::istringstream in(script_->text);
        for (std::string line; std::getline(in, line);) {
            ++lines;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.starts_with("REM - ") || line.starts_with("set input ")) sections.push_back(line);
        }
        report += "== setup script a run would write: " + script_->path + " (" + std::to_string(lines) +
                  " lines); its sections:\n";
        for (const std::string& line : sections) report += "   " + line + "\n";
    }
    if (merge_) {
        report += "== merge a run would start: the DB Merger " + merge_->serverPath +
                  " (it started and answered) "
                  "with the parameter file " +
                  merge_->paramPath + ", " + std::to_string(merge_->mergedFiles) +
                  (merge_->mergedFiles == 1 ? " merged data file" : " merged data files") + "\n";
    }
    report += "== --check wrote nothing\n";
    return report;
}

}  // namespace schemagen
