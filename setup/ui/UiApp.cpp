#include "setup/ui/UiApp.h"

namespace schemagen {

long UiApp::NextNumber() {
    const long handle = nextHandle_;
    nextHandle_ += 4;
    return handle;
}

long UiApp::NewFormHandle(Form& form) {
    return handles_ ? handles_->NewFormHandle(form) : NextNumber();
}

void UiApp::ReleaseFormHandle(long handle) {
    if (handles_) handles_->HandleReleased(handle);
}

long UiApp::Register(Control& control) {
    const long handle = handles_ ? handles_->NewControlHandle(control) : NextNumber();
    controls_[handle] = &control;
    return handle;
}

void UiApp::Unregister(long handle) {
    controls_.erase(handle);
    if (handles_) handles_->HandleReleased(handle);
}

Control* UiApp::FindByHandle(long handle) const {
    const auto it = controls_.find(handle);
    return it == controls_.end() ? nullptr : it->second;
}

}  // namespace schemagen
