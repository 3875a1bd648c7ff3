#include "setup/response/BatchHost.h"

#include <algorithm>
#include <cerrno>

#include "setup/scripts/CreateScripts.h"
#include "setup/ui/Form.h"

namespace schemagen {

std::string MessageAsText(const MessageRequest& request) {
    std::string text = request.title + ": ";
    const std::string& body = request.text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r') {
            text += '\n';
            // CR LF is one line break; the model separates lines by either alone.
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            text += '\n';
        } else {
            text += c;
        }
    }
    text += '\n';
    return text;
}

bool IsScriptsCreatedSummary(const MessageRequest& request) {
    return request.title == ScriptsCreatedMessage("", "").title;
}

MessageResult BatchHost::ShowMessage(const MessageRequest& request) {
    if (IsScriptsCreatedSummary(request)) {
        summaryShown_ = true;
        errno = 0;
        out_ << MessageAsText(request) << std::flush;
        // A summary nobody received is no success: the caller ends with an error.
        if (!out_) summaryWriteError_ = errno != 0 ? errno : EIO;
    } else {
        ++otherMessages_;
        err_ << MessageAsText(request) << std::flush;
    }
    // Nobody is there to choose: the box takes its default button.
    return request.defaultButton;
}

void BatchHost::ShowModal(Form& form) {
    if (modalHandler_) modalHandler_(form);
    form.Hide();
}

void BatchHost::Watch(Watchable* source, std::function<void()> onNews) {
    watched_ = source;
    onNews_ = source ? std::move(onNews) : nullptr;
}

BatchHost::WaitResult BatchHost::WaitForWatched(std::chrono::milliseconds limit) {
    if (!watched_ || !onNews_) return WaitResult::NothingWatched;
    if (!watched_->WaitForNews(limit)) return WaitResult::TimedOut;
    // The handler may end the watch (the completion click does), so it runs
    // from a copy.
    const std::function<void()> handler = onNews_;
    handler();
    return WaitResult::Handled;
}

}  // namespace schemagen
