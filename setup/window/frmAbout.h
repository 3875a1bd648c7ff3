#pragma once

#include "setup/ui/Form.h"

namespace schemagen {

// The about box: the logo, the program's title, version and build, and its
// legal notice. OK (Enter, Esc or the close box) closes it; F1 opens help
// context 1000.
class frmAbout : public Form {
public:
    explicit frmAbout(UiApp& app);

    // The text lblAbout gets at load.
    static std::string AboutText();

    CommandButton& btnOk = Add<CommandButton>("btnOk");
    Picture& Image1 = Add<Picture>("Image1");
    Label& lblAbout = Add<Label>("lblAbout");

protected:
    void Load() override;
};

}  // namespace schemagen
