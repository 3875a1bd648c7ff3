/*
 * Hands out window handles, 4 apart from 0x1000 up and not reused after release, and maps those of
 * controls back to the live object.
 */
#include "setup/ui/UiApp.h"

namespace schemagen {

long UiApp::NewFormHandle() {
    const long handle = nextHandle_;
    nextHandle_ += 4;
    return handle;
}

long UiApp::Register(Control& control) {
    const long handle = nextHandle_;
    nextHandle_ += 4;
    controls_[handle] = &control;
    return handle;
}

void UiApp::Unregister(long handle) {
    controls_.erase(handle);
}

Control* UiApp::FindByHandle(long handle) const {
    const auto it = controls_.find(handle);
    return it == controls_.end() ? nullptr : it->second;
}

}  // namespace schemagen
