#include "tests/support/RecordingUiHost.h"

namespace schemagen::testing {

MessageResult RecordingUiHost::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    if (answers_.empty()) return request.defaultButton;
    const MessageResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingUiHost::SetBusyPointer(bool isBusy) {
    busy = isBusy;
    pointerChanges.push_back(isBusy);
}

std::string Lines(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == '\r') c = '\n';
    }
    return out;
}

}  // namespace schemagen::testing
