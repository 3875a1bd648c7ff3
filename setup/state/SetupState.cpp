/*
 * Feeds the parameter store from the run's state: an insert takes its position from currentEntry
 * and its values from the platform defaults, while a removal gets its position from the caller.
 */
#include "setup/state/SetupState.h"

namespace schemagen {

NewEntryValues NewEntryDefaults(const SetupState& state) {
    return NewEntryValues{
        .accessId = state.defaultAccessId,
        .accessPassword = state.defaultAccessPassword,
        .connectId = state.upperCaseIds ? "ZTUSER" : "ztuser",
    };
}

bool InsertEntryRecord(SetupState& state, int n) {
    return state.scriptParams.InsertEntryRecord(n, state.currentEntry, NewEntryDefaults(state));
}

bool RemoveEntryRecord(SetupState& state, int i, int n) {
    return state.scriptParams.RemoveEntryRecord(i, n);
}

}  // namespace schemagen
