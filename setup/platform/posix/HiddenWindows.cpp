#include "setup/platform/HiddenWindows.h"

namespace schemagen {

// The merge program's click comes over its pipe, naming the handle: no
// window of the system is needed for it.
std::unique_ptr<WindowHandleSource> MakeHiddenWindows() {
    return nullptr;
}

}  // namespace schemagen
