#pragma once

#include "setup/response/ResponseFile.h"
#include "setup/window/MainWindowControls.h"

namespace schemagen {

// The main window's text box a response file's parameter stands for, with
// the caption messages name it by.
struct ParameterField {
    TextBox* box;
    const char* caption;
};
ParameterField ParameterFieldOf(const MainWindowControls& controls, ResponseParameter parameter);

}  // namespace schemagen
