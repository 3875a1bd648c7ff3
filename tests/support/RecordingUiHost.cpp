/*
 * Stands in for the user interface in tests: requests are recorded, and message boxes, save
 * dialogs and modal forms are then answered at once from queues the test filled beforehand. An
 * empty queue means the default button, a cancelled dialog or a form that is simply hidden again.
 */
#include "tests/support/RecordingUiHost.h"

#include <stdexcept>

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

void RecordingUiHost::ShowForm(Form& form) {
    formShowings.push_back(form.name());
}

void RecordingUiHost::ShowModal(Form& form) {
    modalShowings.push_back(form.name());
    if (!modalActions_.empty()) {
        auto [name, action] = std::move(modalActions_.front());
        // Taken off the queue before the action runs, so a modal form opened by the action itself
        // gets the next entry.
        modalActions_.pop_front();
        if (name != form.name()) {
            throw std::logic_error("the test expected " + name + " to be shown next, not " + form.name());
        }
        action(form);
    }
    if (form.visible()) {
        ++leftOpen;
        form.Hide();
    }
}

void RecordingUiHost::ShowHelp(const std::string& helpFile, int context) {
    helpRequests.push_back({helpFile, context});
}

std::optional<std::string> RecordingUiHost::AskSaveFileName(const SaveFileRequest& request) {
    saveFileRequests.push_back(request);
    if (saveAnswers_.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(saveAnswers_.front());
    saveAnswers_.pop_front();
    return answer;
}

void RecordingUiHost::EndProgram(int exitStatus) {
    endStatus = exitStatus;
    // The function is declared noreturn, so it leaves by an exception that the test can catch.
    throw ProgramEnd{exitStatus};
}

std::string Lines(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == '\r') c = '\n';
    }
    return out;
}

}  // namespace schemagen::testing
