#include "setup/ui/UiHost.h"

#include <cstdio>
#include <exception>

#include "setup/ui/Form.h"

namespace schemagen {

std::optional<int> CallFromWindowSystem(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schemagen: internal error: %s\n", e.what());
        return 70;
    }
    return std::nullopt;
}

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
