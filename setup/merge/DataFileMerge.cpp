#include "setup/merge/DataFileMerge.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "setup/merge/MergeParamFile.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Process.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/TextRules.h"
#include "setup/state/SetupState.h"

namespace schemagen {
namespace {

constexpr int kEventPassesAfterRegistration = 10;

// The folder `name` in `folder`: the exact name, else the first in ordinal
// order of those that differ only in case.
std::optional<std::string> FindFolderCaseInsensitive(const std::string& folder, const std::string& name) {
    const PathStyle& style = PathStyle::Native();
    std::error_code ec;
    const std::string exact = style.Join(folder, name);
    if (std::filesystem::is_directory(exact, ec)) return exact;
    std::optional<std::string> best;
    for (const FileSearchEntry& entry : SearchFolder(folder, name)) {
        if (entry.isFolder && EqualsIgnoreCase(entry.name, name) && (!best || entry.name < *best))
            best = entry.name;
    }
    if (!best) return std::nullopt;
    return style.Join(folder, *best);
}

}  // namespace

std::string MergeProgramPath(const std::string& sourceRoot) {
    const PathStyle& style = PathStyle::Native();
    static const char* const kFolders[] = {"bin", "client", "winx86"};
    static constexpr const char* kProgram = "ztdfm.exe";
    std::string path = sourceRoot;
    bool found = true;
    for (const char* folder : kFolders) {
        std::optional<std::string> next = found ? FindFolderCaseInsensitive(path, folder) : std::nullopt;
        found = next.has_value();
        path = found ? *next : style.Join(path, folder);
    }
    if (found) {
        if (std::optional<std::string> program = FindFileCaseInsensitive(path, kProgram)) return *program;
    }
    return style.Join(path, kProgram);
}

MessageRequest ParamFileErrorMessage(const FileError& error, const std::string& verb,
                                     const std::string& path) {
    return {kProgramTitle,
            "Error : " + std::to_string(error.number) + "\r" + verb + " " + path + "\r" + error.text,
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

MessageRequest SourceFileMissingMessage(const std::string& path) {
    return {kProgramTitle,
            "Error : File Not Found\r\r" + path + "\r\rThis file must be installed before continuing.",
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

MessageRequest MergeStartErrorMessage(const AutomationError& error,
                                      const std::optional<ProcessError>& programStart) {
    std::string text = error.text;
    if (programStart) {
        // "is not registered: run its server with /RegisterOnly" would send
        // the user after a program that is not there.
        text = programStart->text +
               "\nThe CD's DB Merger belongs there: run with /RegisterOnly, it registers the class " +
               kMergeClassName + " that merges the data files.";
        if (error.number != static_cast<int>(AutomationErrorCode::ClassNotRegistered))
            text += "\n" + error.text;
    }
    // The one message whose lines are separated by line feeds.
    return {kProgramTitle, "Error : " + std::to_string(error.number) + "\nStarting DB Merger\n" + text,
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

MessageRequest MergeFolderBusyMessage(const std::string& logFolder) {
    return {kProgramTitle,
            "Another merge through the log folder " + logFolder +
                " is running. The merge parameter file datfiles.txt and the merge log dbmerge.log have "
                "fixed names there, so the two merges would mix.\r\rWait until the other merge has ended, or "
                "choose another Directory for Generated Log Files, and click Create Scripts again.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

MessageRequest MergedFileProblemMessage(const MergedFileProblem& problem, const std::string& scriptName,
                                        const std::string& logPath) {
    const std::string what =
        "the merged data file " + problem.path +
        (problem.leftFromEarlier ? " is as an earlier merge left it: this merge did not write it"
                                 : " is not there");
    return {kProgramTitle,
            "The DB Merger reported the end of the merge, but " + what + ".\r\rThe setup script " +
                scriptName + " imports it. The merge log " + logPath +
                " may tell why. Correct the cause and click Create Scripts again.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

MessageRequest MergedFilesNotMadeMessage(const std::string& scriptName,
                                         const std::vector<std::string>& mergedFiles) {
    std::string names;
    for (const std::string& name : mergedFiles) names += (names.empty() ? "" : ", ") + name;
    return {kProgramTitle,
            "The setup script " + scriptName + " is written, but the merged data files it imports (" + names +
                ") were not made: the DB Merger did not start.\r\rCorrect the cause and click Create Scripts "
                "again, or clear Merge DB Files to import each application's own data files.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

std::string MergeParamFilePath(const ScriptFolders& folders) {
    return folders.logPrefix + "datfiles.txt";
}

std::string MergeLockPath(const ScriptFolders& folders) {
    return folders.logPrefix + "dbmerge.lock";
}

MergeParamResult FormMergeParamFile(std::ostream& out, const SetupState& state, const ScriptFolders& folders,
                                    const std::vector<std::string>& workList) {
    return WriteMergeParamFile(out,
                               {state.dataDir, folders.logPrefix, state.productLine, state.baseProduct,
                                state.dbKindSuffix, workList, PathStyle::Native().separator},
                               [](const std::string& folder, const std::string& name) {
                                   return FindFileCaseInsensitive(folder, name).has_value();
                               });
}

bool DataFileMerge::Start(SetupState& state, UiHost& host, const ScriptFolders& folders,
                          std::vector<std::string>& workList, ScriptRunState& run) {
    startFailed_ = false;
    // Taken before anything is started or written, so that a run refused
    // here leaves the other run's files as they are. A merge of this
    // program's own through the same folder keeps the lock it holds: its
    // merge program is replaced below.
    const std::string lockPath = MergeLockPath(folders);
    FileLock taken;
    if (!lock_.held() || lock_.path() != lockPath) {
        const FileLock::Outcome outcome = taken.TryTake(lockPath);
        if (outcome != FileLock::Outcome::Taken) {
            host.SetBusyPointer(false);
            if (outcome == FileLock::Outcome::HeldElsewhere) {
                const std::string& prefix = folders.logPrefix;
                host.ShowMessage(
                    MergeFolderBusyMessage(prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix));
            } else {
                host.ShowMessage(ParamFileErrorMessage(taken.error(), "Opening", lockPath));
            }
            return false;
        }
    }

    // Run this way the merge program registers its automation class. A failure
    // is passed over here: it shows when the object cannot be created.
    const std::string programPath = MergeProgramPath(state.sourceRoot);
    DetachedStart registration =
        StartDetached({programPath, {"/RegisterOnly"}, settings_.automation.ServerEnvironment()});
    for (int i = 0; i < kEventPassesAfterRegistration; ++i) host.ProcessEvents();

    const std::string paramPath = MergeParamFilePath(folders);
    logPath_ = folders.logPrefix + "dbmerge.log";
    // The log folder is often the shared temporary folder: the file is made
    // new under a name of its own and renamed into place, so that nothing
    // planted at datfiles.txt (a link, someone else's file) is written into,
    // and the merge program never reads a half-written one.
    StagedFile paramStaged;
    const auto paramFileFailed = [&](const FileError& error, const char* verb) {
        host.SetBusyPointer(false);
        run.mergeActive = false;
        host.ShowMessage(ParamFileErrorMessage(error, verb, paramPath));
        return false;
    };
    if (!paramStaged.Create(paramPath, StagedFileMode::Default))
        return paramFileFailed(paramStaged.error(), "Opening");

    const std::string chosenKind = state.dbKindSuffix;
    std::ostream paramFile(&paramStaged.buffer());
    const MergeParamResult written = FormMergeParamFile(paramFile, state, folders, workList);
    state.dbKindSuffix = written.kindSuffix;
    // Kept also when a source file is missing: the file then ends after the
    // last name that passed the check, as a merge start leaves it.
    const bool committed = paramStaged.Commit();
    if (written.missingFile) {
        host.SetBusyPointer(false);
        state.dbKindSuffix = chosenKind;
        host.ShowMessage(SourceFileMissingMessage(*written.missingFile));
        return false;
    }
    if (!committed) {
        // A parameter file cut short by a full disk would have the merge program
        // merge too little without a word; it is reported like one that cannot be created.
        state.dbKindSuffix = chosenKind;
        return paramFileFailed(paramStaged.error(), "Writing");
    }
    host.ProcessEvents();
    state.dbKindSuffix = chosenKind;

    // What the merged files are before the merge, so that the completion can
    // tell a file the merge wrote from one an earlier merge left.
    dataDir_ = state.dataDir;
    merged_.clear();
    for (const std::string& name : written.mergedFiles) {
        MergedFile file{name, FindFileCaseInsensitive(dataDir_, name), std::nullopt};
        if (file.foundBefore) file.stampBefore = StampOf(*file.foundBefore);
        merged_.push_back(std::move(file));
    }

    // The register-only run was not waited for; it gets a bounded moment to
    // finish, so that a first merge on this machine does not race its registration.
    registration.process.WaitForExit(settings_.registrationLimit);

    // Every step is attempted; the first failure is the one reported, as the
    // later ones follow from it.
    std::optional<AutomationError> failure;
    const auto attempt = [&](const std::optional<AutomationError>& error) {
        if (error && !failure) failure = error;
    };
    AutomationCreation created = CreateAutomationObject(kMergeClassName, settings_.automation);
    attempt(created.error);
    // A failed creation leaves the object of an earlier merge in place rather
    // than sending it this merge's calls.
    if (created.object) state.mergeServer = created.object;
    host.ProcessEvents();
    if (AutomationObject* server = created.object.get()) {
        attempt(server->Call("SetVisible", {true}).error);
        attempt(server->SetProperty("ParamFileName", paramPath));
        attempt(server->SetProperty("WindowHandle", settings_.handles.mainWindow));
        attempt(server->SetProperty("ButtonHandle", settings_.handles.completionButton));
        attempt(server->Call("RunMerge").error);
    }
    // The lock goes with the merge program that may be merging: this start's
    // once it replaced the earlier one, none once that one failed.
    if (created.object && taken.held()) lock_ = std::move(taken);
    if (failure) {
        if (created.object) lock_.Release();
        startFailed_ = true;
        host.SetBusyPointer(false);
        host.ShowMessage(MergeStartErrorMessage(*failure, registration.error));
    } else {
        run.mergeActive = true;
    }
    workList = written.reducedWorkList;
    return true;
}

std::vector<std::string> DataFileMerge::MergedFileNames() const {
    std::vector<std::string> names;
    for (const MergedFile& file : merged_) names.push_back(file.name);
    return names;
}

std::optional<MergedFileProblem> DataFileMerge::CheckMergedFiles() const {
    const PathStyle& style = PathStyle::Native();
    for (const MergedFile& file : merged_) {
        const std::optional<std::string> found = FindFileCaseInsensitive(dataDir_, file.name);
        const std::optional<FileStamp> stamp = found ? StampOf(*found) : std::nullopt;
        if (!stamp) return MergedFileProblem{style.Join(dataDir_, file.name), false};
        if (found == file.foundBefore && stamp == file.stampBefore) return MergedFileProblem{*found, true};
    }
    return std::nullopt;
}

}  // namespace schemagen
