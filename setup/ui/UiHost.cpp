#include "setup/ui/UiHost.h"

#include "setup/ui/Form.h"

namespace schemagen {

void UiHost::ShowForm(Form&) {}

void UiHost::ShowModal(Form& form) {
    form.Hide();
}

void UiHost::ShowHelp(const std::string&, int) {}

std::optional<std::string> UiHost::AskSaveFileName(const SaveFileRequest&) {
    return std::nullopt;
}

void UiHost::Watch(Watchable*, std::function<void()>) {}

void UiHost::EndProgram(int exitStatus) {
    throw ProgramEnd{exitStatus};
}

}  // namespace schemagen
