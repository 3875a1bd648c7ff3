#include "setup/response/ScriptCheck.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

#include "setup/catalog/ProductCatalog.h"
#include "setup/merge/DataFileMerge.h"
#include "setup/merge/MergeParamFile.h"
#include "setup/platform/FileChecks.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Process.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/response/BatchHost.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Control.h"
#include "setup/window/CreateScriptsButton.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

// The window's host, with the summary kept back: --check reports in its own words.
class CheckHost final : public UiHost {
public:
    explicit CheckHost(UiHost& inner) : inner_(inner) {}

    MessageResult ShowMessage(const MessageRequest& request) override {
        if (IsScriptsCreatedSummary(request)) return request.defaultButton;
        return inner_.ShowMessage(request);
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
};

// Why a staged file could not be made at the path (the name taken by a
// folder or by a file its owner protected, a folder that may not be written),
// found without making anything.
std::optional<FileError> StagingRefusal(const std::string& path) {
    if (std::optional<FileError> refusal = StagedFile::RefusalAt(path)) return refusal;
    if (std::optional<FileError> refusal = CreatingRefusalIn(PathStyle::Native().GetParentDir(path)))
        return refusal;
    return std::nullopt;
}

// The merge start as a run makes it, less what it writes and starts: the
// parameter file is formed in memory (each source file checked), and the DB
// Merger is started and released again without being asked to merge.
class MergeCheck final : public MergeStarter {
public:
    explicit MergeCheck(AutomationContext automation) : automation_(std::move(automation)) {}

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

        // A run first has the CD's merge program register itself with
        // /RegisterOnly, which rewrites the registration; a program that
        // cannot start leaves the one there was. Here the CD's program is
        // tried as that registration would name it, and the registration
        // stays as it is.
        const std::string programPath = MergeProgramPath(state.sourceRoot);
        const std::string program = Utf8FromPath(fs::absolute(PathFromUtf8(programPath)));
        const std::optional<ProcessError> programStart = CheckStart(programPath);
        AutomationTrial trial;
        if (!programStart) {
            trial = TryAutomationServer(AutomationRegistration{kMergeClassName, program}, automation_);
        } else {
            // As in a run: the object comes from the registration there is.
            trial = AutomationTrial::Of(CreateAutomationObject(kMergeClassName, automation_));
        }
        if (trial.outcome == AutomationTrial::Outcome::Failed) {
            host.SetBusyPointer(false);
            host.ShowMessage(MergeStartErrorMessage(*trial.error, programStart));
            notMade_ = written.mergedFiles;
        } else {
            CheckedMerge checked;
            checked.paramPath = paramPath;
            checked.serverPath = program;
            checked.mergedFiles = static_cast<int>(written.reducedWorkList.size());
            if (programStart) {
                if (auto found = FindAutomationRegistration(automation_, kMergeClassName, nullptr)) {
                    checked.serverPath = found->serverPath;
                }
            }
            checked.answered = trial.outcome == AutomationTrial::Outcome::Answered;
            if (trial.registered) checked.registeredServer = trial.registered->serverPath;
            result_ = checked;
        }
        workList = written.reducedWorkList;
        return true;
    }

    const std::optional<CheckedMerge>& result() const { return result_; }
    // The merged files a run would not make, its merge having failed to start.
    const std::vector<std::string>& notMade() const { return notMade_; }

private:
    AutomationContext automation_;
    std::optional<CheckedMerge> result_;
    std::vector<std::string> notMade_;
};

}  // namespace

bool ScriptOutline::Open(const std::string& path) {
    if (const std::optional<FileError> refused = StagingRefusal(path)) {
        error_ = *refused;
        return false;
    }
    script_ = CheckedScript{path, 0, {}};
    open_ = true;
    return true;
}

void ScriptOutline::Copy(std::string_view text) {
    script_.lines += std::count(text.begin(), text.end(), '\n');
}

CheckedScript ScriptOutline::Outline() const {
    return script_;
}

void ScriptOutline::LineCounter::Take(char c) {
    if (c != '\n') {
        line_ += c;
        return;
    }
    ++outline_.script_.lines;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.starts_with("REM - ") || line_.starts_with("set input ")) {
        outline_.script_.sections.push_back(line_);
    }
    line_.clear();
}

ScriptOutline::LineCounter::int_type ScriptOutline::LineCounter::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Take(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize ScriptOutline::LineCounter::xsputn(const char* data, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) Take(data[i]);
    return count;
}

ScriptCheck::ScriptCheck(AutomationContext automation) : automation_(std::move(automation)) {}

void ScriptCheck::Run(SetupState& state, UiHost& host, const ProductCodeFile&, const MainWindowControls& c,
                      ScriptRunState& run) {
    script_.reset();
    merge_.reset();
    ScriptOutline outline;
    CheckHost checkHost(host);
    MergeCheck merge(automation_);
    ScriptOptions options;
    options.sink = &outline;
    const CreateScriptsOutcome outcome =
        RunCreateScripts(state, checkHost, CreateScriptsInputOf(c), run, merge, options);
    merge_ = merge.result();
    if (outcome.result == CreateScriptsResult::WrittenMerging && !merge.notMade().empty())
        checkHost.ShowMessage(MergedFilesNotMadeMessage(run.lastScriptName, merge.notMade()));
    if (outcome.result == CreateScriptsResult::Written ||
        outcome.result == CreateScriptsResult::WrittenMerging) {
        script_ = outline.Outline();
    }
}

std::string ScriptCheck::Report() const {
    std::string report;
    if (script_) {
        report += "== setup script a run would write: " + script_->path + " (" +
                  std::to_string(script_->lines) + " lines); its sections:\n";
        for (const std::string& line : script_->sections) report += "   " + line + "\n";
    }
    if (merge_) {
        report += "== merge a run would start: the DB Merger " + merge_->serverPath +
                  (merge_->answered ? " (it started and answered)" : " (the system can start it)") +
                  " with the parameter file " + merge_->paramPath + ", " +
                  std::to_string(merge_->mergedFiles) +
                  (merge_->mergedFiles == 1 ? " merged data file" : " merged data files") + "\n";
        if (!merge_->answered) {
            report += std::string("== it was not started: its class ") + kMergeClassName +
                      " comes only through the registry, which a run has it write with /RegisterOnly and "
                      "--check leaves as it is; the class is " +
                      (merge_->registeredServer ? "registered now for " + *merge_->registeredServer
                                                : std::string("not registered now")) +
                      "\n";
        }
    }
    report += "== --check wrote nothing\n";
    return report;
}

}  // namespace schemagen
