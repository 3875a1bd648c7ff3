#include "setup/startup/StartupFailure.h"

#include "setup/platform/ShortPath.h"
#include "setup/startup/TextTable.h"

namespace schemagen {
namespace {

std::string TwoLines(TextId first, TextId second) {
    std::string text(NumberedText(first));
    // The separator is a single carriage return without a line feed, as in FileNotFoundFailure.
    text += '\r';
    text += NumberedText(second);
    return text;
}

}  // namespace

StartupFailure MissingParameterFailure() {
    // The values are matched to the fields by position, so reordering StartupFailure means
    // changing all three factories. The true here is resetPointer.
    return StartupFailure{StartupFailureKind::MissingParameter,
                          kProgramTitle,
                          TwoLines(TextId::LoadError, TextId::MissingParameter),
                          MessageIcon::Exclamation,
                          true,
                          0};
}

StartupFailure TempNotSetFailure() {
    return StartupFailure{
        StartupFailureKind::TempNotSet, kProgramTitle, TwoLines(TextId::TempNotSet, TextId::RunSetupAgain),
        MessageIcon::Exclamation,       false,         0};
}

StartupFailure FileNotFoundFailure(std::string_view path, std::string_view reason) {
    std::string text = "Error " + std::to_string(kErrorFileNotFound) + ": " + kErrorFileNotFoundText;
    text += '\r';
    text += path;
    if (!reason.empty()) {
        text += '\r';
        text += reason;
    }
    return StartupFailure{StartupFailureKind::FileNotFound,
                          kProgramTitle,
                          std::move(text),
                          MessageIcon::Stop,
                          false,
                          kErrorFileNotFound};
}

StartupFailure FileUnusableFailure(std::string_view sentence) {
    std::string text(sentence);
    text += '\r';
    text += NumberedText(TextId::RunSetupAgain);
    return StartupFailure{
        StartupFailureKind::FileUnusable, kProgramTitle, std::move(text), MessageIcon::Stop, false, 0};
}

MessageRequest ToMessageRequest(const StartupFailure& failure) {
    return MessageRequest{failure.title, failure.text, failure.icon, MessageButtons::Ok, MessageResult::Ok};
}

void ReportStartupFailure(UiHost& host, const StartupFailure& failure) {
    if (failure.resetPointer) host.SetBusyPointer(false);
    // The result is dropped because OK is the only button and there is no choice to act on.
    host.ShowMessage(ToMessageRequest(failure));
}

}  // namespace schemagen
