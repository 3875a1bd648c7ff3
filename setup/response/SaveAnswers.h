#pragma once

#include <string>
#include <vector>

#include "setup/response/ResponseWriter.h"
#include "setup/window/MainWindowControls.h"
#include "setup/window/frmDbPrompt.h"

namespace schemagen {

struct SetupState;
class ProductCodeFile;
class UiHost;

// The answers a response file needs to repeat the window's session, and what
// a replay of them would still do differently, one sentence each.
struct RecordedAnswers {
    ResponseAnswers answers;
    std::vector<std::string> notReplayed;
};

// Reads the window as it is now. The applications are put in an order a
// replay can add them in (the stand-alone FK entries before AU, and, for
// Merge DB Files, an application with a base product last), whatever order
// the session added them in.
RecordedAnswers RecordAnswers(const SetupState& state, const ProductCodeFile& codes,
                              const MainWindowControls& c, const CdInputFolders& cd);

// The name the save dialog offers: the stem of the setup script these
// applications make, with ".rsp" (HRDMOORA.rsp).
std::string AnswersFileName(const SetupState& state, const ProductCodeFile& codes,
                            const std::vector<std::string>& createEntries);

// File, Save Answers...: refuses an empty scripts-to-create list, warns of
// what a replay would not repeat, asks for the file name in the output folder
// and writes the response file, reporting a failure with the file's name and
// the system's error.
void SaveSessionAnswers(const SetupState& state, UiHost& host, const ProductCodeFile& codes,
                        const MainWindowControls& c, const CdInputFolders& cd);

// Gives the main window's File, Save Answers... its command.
void OfferSaveAnswers(frmDbPrompt& window, const SetupState& state);

}  // namespace schemagen
