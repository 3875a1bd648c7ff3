#include "setup/ui/UiHost.h"

#include "setup/ui/Form.h"

namespace schemagen {

void UiHost::ShowForm(Form&) {}

void UiHost::ShowModal(Form& form) {
    form.Hide();
}

void UiHost::ShowHelp(const std::string&, int) {}

void UiHost::WatchDescriptor(int, std::function<void()>) {}

void UiHost::EndProgram(int exitStatus) {
    throw ProgramEnd{exitStatus};
}

}  // namespace schemagen
