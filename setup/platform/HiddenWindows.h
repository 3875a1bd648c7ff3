#pragma once

#include <memory>

#include "setup/ui/UiApp.h"

namespace schemagen {

// Windows for a host that shows none (the response mode). On Windows every
// form and control gets a window of the system's own, never shown, so that
// the handle of btnDAT handed to the merge program is one it can click;
// null on POSIX, where the program numbers its windows itself.
std::unique_ptr<WindowHandleSource> MakeHiddenWindows();

}  // namespace schemagen
