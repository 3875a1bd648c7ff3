#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/state/ProgramSettings.h"
#include "setup/state/ScriptParams.h"

namespace schemagen {

// The merge program's automation object; defined by the platform layer.
class AutomationObject;

// Everything one schemagen run knows. There is exactly one per run, handed to
// each window and command; it is never saved.
//
// Counts are plain ints rather than 16-bit numbers, so a large data folder
// cannot overflow them.
struct SetupState {
    // Folders. startPath, setupDir and sourceRoot never end in a separator,
    // except that setupDir may be a root; tempDir is the environment's value
    // unchanged and may end in one.
    std::string startPath;
    std::string setupDir;
    std::string sourceRoot;
    std::string scriptsDir;
    std::string dataDir;
    std::string tempDir;

    // Database platform, set together by SetPlatform.
    std::string platformCode;  // "SBS", "DB2", ...; empty while unknown
    std::string platformName;
    std::string defaultAccessId;
    std::string defaultAccessPassword;
    bool upperCaseIds = false;

    // Installed tool-set settings.
    std::string toolsDbType;
    std::string toolsDbName;

    // Product line of the product code looked up last.
    std::string productLine;
    std::string baseProduct;
    int productLineKind = 0;
    std::string splitDatabaseFlag;

    // Kind of database, entries and runs.
    std::string dbKindSuffix;  // "dmo" or "sys"
    int catalogCount = 0;
    int currentEntry = 0;
    ScriptParamsStore scriptParams;
    std::vector<std::string> scriptFileList;  // 1-based element k is [k - 1]
    std::shared_ptr<AutomationObject> mergeServer;
    bool dirPickResult = false;

    // Program settings, read once at start.
    ProgramSettings settings;
};

// The insert values a new entry's record gets on the current platform.
NewEntryValues NewEntryDefaults(const SetupState& state);

// Opens the record of the entry just inserted at currentEntry, with n entries
// in the list now. False when the store cannot take it (see ScriptParamsStore).
bool InsertEntryRecord(SetupState& state, int n);

// Closes the record of the entry just removed from position i, with n entries
// left in the list.
bool RemoveEntryRecord(SetupState& state, int i, int n);

}  // namespace schemagen
