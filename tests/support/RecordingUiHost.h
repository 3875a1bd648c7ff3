#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/UiHost.h"

namespace schemagen::testing {

// A UiHost that records every message box, form showing and help request, and
// answers from a script, so a test drives a window exactly as a person would.
class RecordingUiHost : public UiHost {
public:
    MessageResult ShowMessage(const MessageRequest& request) override;
    void ProcessEvents() override { ++eventPasses; }
    void SetBusyPointer(bool busy) override;
    void ShowForm(Form& form) override;
    void ShowModal(Form& form) override;
    void ShowHelp(const std::string& helpFile, int context) override;
    void Watch(Watchable* source, std::function<void()> onNews) override {
        watched = source;
        onWatchedNews = source ? std::move(onNews) : nullptr;
    }
    [[noreturn]] void EndProgram(int exitStatus) override;
    std::optional<std::string> AskSaveFileName(const SaveFileRequest& request) override;

    // The next message boxes answer with these buttons, in order; after that
    // each box takes its default button.
    void AnswerNext(MessageResult answer) { answers_.push_back(answer); }

    // The next modal showing of the named form runs the action, which acts on
    // the form as a person would (clicks, keys). A form still shown after its
    // action, or shown without one, is hidden again and counted in leftOpen.
    void OnModal(std::string formName, std::function<void(Form&)> action) {
        modalActions_.emplace_back(std::move(formName), std::move(action));
    }

    // The next save-file dialogs answer with these paths (nullopt: Cancel),
    // in order; after that each is cancelled.
    void AnswerSaveFile(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }

    struct HelpRequest {
        std::string helpFile;
        int context = 0;
        bool operator==(const HelpRequest&) const = default;
    };

    std::vector<MessageRequest> messages;
    std::vector<bool> pointerChanges;
    int eventPasses = 0;
    bool busy = false;
    // Names of the forms shown modally, and without waiting, in order.
    std::vector<std::string> modalShowings;
    std::vector<std::string> formShowings;
    std::vector<HelpRequest> helpRequests;
    std::vector<SaveFileRequest> saveFileRequests;
    // Set when the program was ended, with its exit status.
    std::optional<int> endStatus;
    int leftOpen = 0;
    // The descriptor the window asked to watch (-1: none) and what to call
    // when it is readable; a test calls it when the descriptor has data.
    Watchable* watched = nullptr;
    std::function<void()> onWatchedNews;

private:
    std::deque<MessageResult> answers_;
    std::deque<std::optional<std::string>> saveAnswers_;
    std::deque<std::pair<std::string, std::function<void(Form&)>>> modalActions_;
};

// The message text with its carriage returns shown as line feeds, for readable
// expectations.
std::string Lines(const std::string& text);

}  // namespace schemagen::testing
