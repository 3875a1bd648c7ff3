/*
 * Takes a snapshot of the window's values, runs the Create Scripts command on it and, when the
 * command refuses a field, takes the user to that field. The controls are read afresh on each
 * click. The command is handed the values and not the controls, so it names a refused field by
 * ScriptField, which FieldControl turns back into a text box.
 */
#include "setup/window/CreateScriptsButton.h"

#include "setup/ui/Form.h"

namespace schemagen {
namespace {

TextBox* FieldControl(MainWindowControls& c, ScriptField field) {
    switch (field) {
        case ScriptField::OutputDir: return &c.txtLWSOutputDir;
        case ScriptField::LogDir: return &c.txtLogDir;
        case ScriptField::DatabaseName: return &c.txtDBname;
        case ScriptField::AccessId: return &c.txtAccessID;
        case ScriptField::AccessPassword: return &c.txtAccessPW;
        case ScriptField::ConnectId: return &c.txtConnectID;
        case ScriptField::TableStorageGroup: return &c.txtTableSto;
        case ScriptField::IndexStorageGroup: return &c.txtIndexSto;
        case ScriptField::TableOwner: return &c.txtRecowner;
        case ScriptField::None: break;
    }
    return nullptr;
}

}  // namespace

CreateScriptsInput CreateScriptsInputOf(const MainWindowControls& c) {
    CreateScriptsInput input;
    input.outputDirText = c.txtLWSOutputDir.text();
    input.logDirText = c.txtLogDir.text();
    // The value counts even while the box is disabled, which is why SelectionLists::SetMergeOption
    // unchecks the box before disabling it.
    input.mergeChecked = c.chkDAT.value() == CheckValue::Checked;
    input.createEntries = c.lstCreate.items();
    // The names here must keep the order in which the struct declares them.
    input.params = {.dbName = c.txtDBname.text(),
                    .accessId = c.txtAccessID.text(),
                    .accessPassword = c.txtAccessPW.text(),
                    .connectId = c.txtConnectID.text(),
                    .tableStorageGroup = c.txtTableSto.text(),
                    .indexStorageGroup = c.txtIndexSto.text(),
                    .tableOwner = c.txtRecowner.text()};
    input.chainChecked = c.chkChain.value() == CheckValue::Checked;
    return input;
}

CreateScriptsOutcome ClickCreateScripts(SetupState& state, UiHost& host, MainWindowControls& c,
                                        ScriptRunState& run, MergeStarter& merge, const ScriptOptions& options) {
    const CreateScriptsOutcome outcome =
        RunCreateScripts(state, host, CreateScriptsInputOf(c), run, merge, options);
    // FieldControl gives null for ScriptField::None, so an outcome without a refused field leaves
    // focus and selection alone.
    if (TextBox* field = FieldControl(c, outcome.fieldToSelect)) {
        field->form().SetFocus(*field);
        field->SelectAll();
    }
    return outcome;
}

}  // namespace schemagen
