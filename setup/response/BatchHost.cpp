#include "setup/response/BatchHost.h"

#include <algorithm>
#include <cerrno>

#include "setup/scripts/CreateScripts.h"
#include "setup/ui/Form.h"
#include "setup/ui/Utf8.h"

namespace schemagen {
namespace {

void AppendForTerminal(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t i = 0;
    while (i < text.size()) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        const bool shown =
            c.codePoint == '\n' || (c.codePoint != kReplacementCharacter && !IsControlCharacter(c.codePoint));
        // U+FFFD written as such in the text is shown; one that stands for
        // bytes that are no UTF-8 is not.
        const bool written = shown || text.substr(i, c.length) == "\xEF\xBF\xBD";
        for (std::size_t k = i; k < i + c.length; ++k) {
            const auto byte = static_cast<unsigned char>(text[k]);
            if (written) {
                out += static_cast<char>(byte);
            } else {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
        i += c.length;
    }
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendForTerminal(out, text);
    return out;
}

std::string MessageAsText(const MessageRequest& request) {
    std::string text;
    AppendForTerminal(text, request.title);
    text += ": ";
    const std::string_view body = request.text;
    std::size_t start = 0;
    // The model separates lines by CR, LF or CR LF; each becomes one line feed.
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] != '\r' && body[i] != '\n') continue;
        AppendForTerminal(text, body.substr(start, i - start));
        text += '\n';
        if (i + 1 < body.size() && body[i] == '\r' && body[i + 1] == '\n') ++i;
        start = i + 1;
    }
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
