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
#include "setup/platform/Utf8Paths.h"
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
    if (std::filesystem::is_directory(PathFromUtf8(exact), ec)) return exact;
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

MessageRequest MergeStartErrorMessage(const AutomationError& error) {
    // The one message whose lines are separated by line feeds.
    return {kProgramTitle, "Error : " + std::to_string(error.number) + "\nStarting DB Merger\n" + error.text,
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

std::string MergeParamFilePath(const ScriptFolders& folders) {
    return folders.logPrefix + "datfiles.txt";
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
    // Run this way the merge program registers its automation class. A failure
    // is passed over here: it shows when the object cannot be created.
    DetachedStart registration = StartDetached(
        {MergeProgramPath(state.sourceRoot), {"/RegisterOnly"}, settings_.automation.ServerEnvironment()});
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
    if (failure) {
        host.SetBusyPointer(false);
        host.ShowMessage(MergeStartErrorMessage(*failure));
    } else {
        run.mergeActive = true;
    }
    workList = written.reducedWorkList;
    return true;
}

}  // namespace schemagen
