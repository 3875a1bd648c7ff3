#pragma once

#include <deque>
#include <string>
#include <vector>

#include "setup/ui/UiHost.h"

namespace schemagen::testing {

// A UiHost that records every message box and answers from a script, so a
// test drives a window exactly as a person would.
class RecordingUiHost : public UiHost {
public:
    MessageResult ShowMessage(const MessageRequest& request) override;
    void ProcessEvents() override { ++eventPasses; }
    void SetBusyPointer(bool busy) override;

    // The next message boxes answer with these buttons, in order; after that
    // each box takes its default button.
    void AnswerNext(MessageResult answer) { answers_.push_back(answer); }

    std::vector<MessageRequest> messages;
    std::vector<bool> pointerChanges;
    int eventPasses = 0;
    bool busy = false;

private:
    std::deque<MessageResult> answers_;
};

// The message text with its carriage returns shown as line feeds, for readable
// expectations.
std::string Lines(const std::string& text);

}  // namespace schemagen::testing
