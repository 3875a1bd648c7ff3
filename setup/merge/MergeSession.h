#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "setup/merge/DataFileMerge.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

struct SetupState;

// What a running merge asks of the main window and its host.
//
// While state.mergeServer lives, the host watches MergeNotificationSource
// (from its event loop in a window host, with a wait loop and a time limit in
// the batch host) and, when it has news, calls DispatchMergeNotifications on
// the window thread. Each click the merge program reports arrives as a call of
// the click handler with the window handle it clicked; the window fires the
// Click of its control with that handle, and btnDAT's Click runs CompleteMerge.

// Called with the window handle of the control the merge program clicked.
using MergeClickHandler = std::function<void(std::int32_t windowHandle)>;

// What to watch; null when there is no merge program to hear from (none
// started, or it has ended): the host then stops watching.
Watchable* MergeNotificationSource(const SetupState& state);

struct MergeDispatch {
    int clicks = 0;            // clicks handed to the handler
    bool serverEnded = false;  // the merge program has gone (or there is none): nothing more will come
};

// Hands every click that has arrived to the handler, without waiting.
MergeDispatch DispatchMergeNotifications(SetupState& state, const MergeClickHandler& onClick);

// For hosts without an event loop: waits, at most `limit`, until a click has
// been handed to the handler or the merge program has gone.
MergeDispatch WaitForMergeNotifications(SetupState& state, std::chrono::milliseconds limit,
                                        const MergeClickHandler& onClick);

// btnDAT's Click: the merge is complete. Clears mergeActive, shows the normal
// pointer and, once every merged file is found written by this merge, the
// summary with the output folder field's text of this moment; else a message
// naming the file. The log folder is free again either way. A click while no
// merge is active (a second completion, or one of a merge whose start was
// reported as failed) is passed over: one merge, one summary.
void CompleteMerge(UiHost& host, ScriptRunState& run, DataFileMerge& merge, const std::string& outputDirText);

// The question asked when the main window is to close during a merge.
MessageRequest MergeActiveCloseQuestion();

// Whenever the main window is asked to close: true when it may close, and the
// program end (no merge active, or the user answered Yes); false when the
// user answered No and the window stays.
bool MayCloseMainWindow(UiHost& host, const ScriptRunState& run);

// When the merge program has gone while the merge was active, which no click
// will now end: clears mergeActive, frees the log folder, shows the normal
// pointer and says so, naming the merge log. Does nothing while no merge is active.
void MergeProgramEnded(UiHost& host, ScriptRunState& run, DataFileMerge& merge);

// After the Create Scripts command: when it wrote the setup script although
// the merge did not start, says that the merged files it imports were not made.
void ReportScriptWithoutMerge(UiHost& host, const DataFileMerge& merge, const ScriptRunState& run,
                              CreateScriptsResult result);

}  // namespace schemagen
