#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "setup/ui/UiHost.h"

namespace schemagen {

// The host of the response-file mode: no display and no event loop. Message
// boxes are written out (the summary to standard output, every other box to
// standard error) and take their default button; a modal form is handed to
// the driver, which answers it as a person would; the merge program's
// notifications are waited for by the driver through WaitForWatched.
class BatchHost final : public UiHost {
public:
    BatchHost(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    MessageResult ShowMessage(const MessageRequest& request) override;
    // Nothing else runs in this mode: the merge program's notifications are
    // taken after the command, in WaitForWatched.
    void ProcessEvents() override {}
    void SetBusyPointer(bool busy) override { busy_ = busy; }
    void ShowModal(Form& form) override;
    void Watch(Watchable* source, std::function<void()> onNews) override;

    // Answers each modal form; a form still shown afterwards is hidden again
    // (closed unanswered).
    void SetModalHandler(std::function<void(Form&)> handler) { modalHandler_ = std::move(handler); }

    enum class WaitResult {
        Handled,         // the source had news and its handler ran
        TimedOut,        // nothing arrived within the limit
        NothingWatched,  // no source is watched
    };
    // Waits at most `limit` for news of the watched source and runs its handler once.
    WaitResult WaitForWatched(std::chrono::milliseconds limit);

    bool summaryShown() const { return summaryShown_; }
    // The system's error number when the summary could not be written to the
    // output (a full disk, a closed pipe); 0 while it could.
    int summaryWriteError() const { return summaryWriteError_; }
    // Message boxes other than the summary shown so far.
    int otherMessages() const { return otherMessages_; }
    bool busy() const { return busy_; }

private:
    std::ostream& out_;
    std::ostream& err_;
    std::function<void(Form&)> modalHandler_;
    Watchable* watched_ = nullptr;
    std::function<void()> onNews_;
    bool summaryShown_ = false;
    int summaryWriteError_ = 0;
    int otherMessages_ = 0;
    bool busy_ = false;
};

// A message box as the batch host writes it: the title, a colon, a blank and
// the lines of the text (split at carriage returns and line feeds), each line
// ended by a line feed.
std::string MessageAsText(const MessageRequest& request);

// Whether the box is the summary of the Create Scripts command.
bool IsScriptsCreatedSummary(const MessageRequest& request);

}  // namespace schemagen
