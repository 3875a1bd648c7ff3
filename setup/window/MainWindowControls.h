#pragma once

#include "setup/ui/Control.h"

namespace schemagen {

// The controls of the main window that the selection lists, the parameter
// fields and the Create Scripts button work on. The window owns them; the
// behaviours hold references.
struct MainWindowControls {
    ListBox& lstProduct;
    ListBox& lstCreate;
    CommandButton& btnAdd;
    CommandButton& btnAddall;
    CommandButton& btnRemove;
    CommandButton& btnScripts;
    CheckBox& chkDAT;
    CheckBox& chkChain;
    Label& lblProdAppName;
    Label& lblCreateProdName;
    OptionButton& optDemo;
    OptionButton& optSystem;

    // The parameter fields; txtDbDATname is a bordered label.
    Label& txtDbDATname;
    TextBox& txtDBname;
    TextBox& txtAccessID;
    TextBox& txtAccessPW;
    TextBox& txtConnectID;
    TextBox& txtTableSto;
    TextBox& txtIndexSto;
    TextBox& txtRecowner;

    TextBox& txtLWSOutputDir;
    TextBox& txtLogDir;
};

}  // namespace schemagen
