/*
 * Carries a running merge from the merge program's notifications to the user's closing message.
 * The host reads notifications through the dispatch or wait function, and a click handler leads on
 * to the completion. The mergeActive flag ties the rest together: completion and program loss both
 * clear it, so whichever comes first reports and the other stays silent.
 */
#include "setup/merge/MergeSession.h"

#include "setup/platform/Automation.h"
#include "setup/state/SetupState.h"

namespace schemagen {

Watchable* MergeNotificationSource(const SetupState& state) {
    return state.mergeServer ? state.mergeServer->NotificationSource() : nullptr;
}

MergeDispatch DispatchMergeNotifications(SetupState& state, const MergeClickHandler& onClick) {
    MergeDispatch dispatch;
    if (!state.mergeServer) {
        dispatch.serverEnded = true;
        return dispatch;
    }
    // The handler may replace mergeServer (a new merge started from the
    // window), so the notifications are taken before any is handed on.
    const std::shared_ptr<AutomationObject> server = state.mergeServer;
    // The local pointer keeps this server alive through the loop even if a handler puts another in
    // the state. The ended flag speaks of the server read here.
    AutomationObject::Notifications notifications = server->ReadNotifications();
    dispatch.serverEnded = notifications.ended;
    for (const AutomationNotification& n : notifications.received) {
        // The type is tested before std::get, which would throw on another one. Notifications that
        // fail the test are dropped and not counted.
        if (n.name != "Click" || n.arguments.size() != 1 ||
            !std::holds_alternative<std::int32_t>(n.arguments[0])) {
            continue;
        }
        ++dispatch.clicks;
        onClick(std::get<std::int32_t>(n.arguments[0]));
    }
    return dispatch;
}

MergeDispatch WaitForMergeNotifications(SetupState& state, std::chrono::milliseconds limit,
                                        const MergeClickHandler& onClick) {
    using Clock = std::chrono::steady_clock;
    // A fixed end point, so that news without a click uses up the limit instead of starting it
    // again.
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        Watchable* source = MergeNotificationSource(state);
        if (!source) return MergeDispatch{0, true};
        // Rounded up, so 0.4 ms left waits 1 ms rather than spinning on zero waits. Past the
        // deadline the negative rest becomes 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (source->WaitForNews(std::max(left, std::chrono::milliseconds(0)))) {
            const MergeDispatch dispatch = DispatchMergeNotifications(state, onClick);
            if (dispatch.clicks > 0 || dispatch.serverEnded) return dispatch;
        }
        // Tested after the wait, so a limit of 0 still looks once. A timeout returns no clicks
        // with serverEnded false, unlike the result for a missing server.
        if (Clock::now() >= deadline) return MergeDispatch{};
    }
}

void CompleteMerge(UiHost& host, ScriptRunState& run, DataFileMerge& merge,
                   const std::string& outputDirText) {
    if (!run.mergeActive) return;
    // Cleared before any message is shown, so a further click finds no active merge.
    run.mergeActive = false;
    host.SetBusyPointer(false);
    // The merge program's word alone would let the script import files that
    // were never made, or those of an earlier merge.
    const std::optional<MergedFileProblem> problem = merge.CheckMergedFiles();
    // Runs whether or not a problem was found. LogPath is asked after it, here and in
    // MergeProgramEnded, so it must still answer then.
    merge.Finished();
    if (problem) {
        host.ShowMessage(MergedFileProblemMessage(*problem, run.lastScriptName, merge.LogPath()));
        return;
    }
    host.ShowMessage(ScriptsCreatedMessage(outputDirText, run.lastScriptName));
}

MessageRequest MergeActiveCloseQuestion() {
    return {kProgramTitle,
            "The Database Merge Process is still Active.\rCancelling now will Abort this Process.\rAre you "
            "sure you "
            "want to end this Process?",
            MessageIcon::Stop, MessageButtons::YesNo, MessageResult::No};
}

// Only answers the question: the merge and mergeActive are left as they are, and any answer but
// Yes keeps the window open.
bool MayCloseMainWindow(UiHost& host, const ScriptRunState& run) {
    if (!run.mergeActive) return true;
    return host.ShowMessage(MergeActiveCloseQuestion()) == MessageResult::Yes;
}

void MergeProgramEnded(UiHost& host, ScriptRunState& run, DataFileMerge& merge) {
    if (!run.mergeActive) return;
    run.mergeActive = false;
    merge.Finished();
    host.SetBusyPointer(false);
    host.ShowMessage({kProgramTitle,
                      "The DB Merger ended before it reported the end of the merge.\r\rIts log " +
                          merge.LogPath() +
                          " may tell why. Correct the cause and click Create Scripts again.",
                      MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
}

void ReportScriptWithoutMerge(UiHost& host, const DataFileMerge& merge, const ScriptRunState& run,
                              CreateScriptsResult result) {
    // Both conditions are needed: a merge that did start gets its message from CompleteMerge or
    // MergeProgramEnded instead.
    if (result != CreateScriptsResult::WrittenMerging || !merge.StartFailed()) return;
    host.ShowMessage(MergedFilesNotMadeMessage(run.lastScriptName, merge.MergedFileNames()));
}

}  // namespace schemagen
