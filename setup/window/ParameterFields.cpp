#include "setup/window/ParameterFields.h"

#include <utility>

#include "setup/catalog/ProductCatalog.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Form.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

int UpperCaseKey(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    // Latin-1 letters (the 8-bit code page's), except the division sign and
    // the sharp s, which has no single capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs capital and small letters as neighbours.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

ParameterFields::ParameterFields(SetupState& state, const ProductCodeFile& codes,
                                 MainWindowControls& controls)
    : state_(state), codes_(codes), c_(controls) {}

void ParameterFields::RecordFollower::Follow(const TextBox& box, ScriptParamsStore& store,
                                             std::string ScriptParams::*field,
                                             std::uint64_t& followerWrites) {
    const std::uint64_t otherWrites = store.writes() - followerWrites;
    text_.Follow(box, store.at(0).*field, otherWrites == otherWrites_);
    ++followerWrites;
    otherWrites_ = otherWrites;
}

void ParameterFields::WireTextBox(TextBox& box, std::string ScriptParams::*field, bool upperCase,
                                  bool upperWhileIdsAre) {
    // Each handler owns its RecordFollower, and mutable lets that keep its state from one edit to
    // the next. It holds this object and the box by reference, so both must outlive the handler's
    // use.
    box.onChange = [this, &box, field, record = RecordFollower{}]() mutable {
        record.Follow(box, state_.scriptParams, field, followerWrites_);
    };
    box.onGotFocus = [&box] { box.SelectAll(); };
    if (upperCase || upperWhileIdsAre) {
        box.onKeyPress = [this, upperWhileIdsAre](int& character) {
            // upperCaseIds is read at each key press, so a change of the setting takes effect
            // without wiring again.
            if (!upperWhileIdsAre || state_.upperCaseIds) character = UpperCaseKey(character);
        };
    }
}

void ParameterFields::Wire() {
    WireTextBox(c_.txtDBname, &ScriptParams::dbName, true, false);
    WireTextBox(c_.txtAccessID, &ScriptParams::accessId, false, true);
    WireTextBox(c_.txtAccessPW, &ScriptParams::accessPassword, false, true);
    WireTextBox(c_.txtConnectID, &ScriptParams::connectId, false, false);
    WireTextBox(c_.txtTableSto, &ScriptParams::tableStorageGroup, true, false);
    WireTextBox(c_.txtIndexSto, &ScriptParams::indexStorageGroup, true, false);
    WireTextBox(c_.txtRecowner, &ScriptParams::tableOwner, true, false);

    // Replaces the handler WireTextBox has just set, so it must come after that call.
    // DatabaseNameChanged does the same record keeping through dbNameRecord_ and adds the DB2/400
    // copies.
    c_.txtDBname.onChange = [this] { DatabaseNameChanged(); };
    c_.txtDbDATname.onChange = [this] {
        state_.scriptParams.at(state_.currentEntry).dbFileName = c_.txtDbDATname.caption();
    };
    c_.lstCreate.onClick = [this] { ShowSelectedEntry(); };
    c_.optDemo.onClick = [this] { SwitchDatabaseKind(DatabaseKind::Demo); };
    c_.optSystem.onClick = [this] { SwitchDatabaseKind(DatabaseKind::System); };
}

void ParameterFields::DatabaseNameChanged() {
    dbNameRecord_.Follow(c_.txtDBname, state_.scriptParams, &ScriptParams::dbName, followerWrites_);
    // On DB2/400 the access ID and password follow the database name.
    if (state_.platformCode == "DB4") {
        accessIdCopy_.Follow(c_.txtDBname, c_.txtAccessID);
        accessPasswordCopy_.Follow(c_.txtDBname, c_.txtAccessPW);
    }
}

void ParameterFields::LoadDatabaseName(const std::string& name) {
    // A text box fires Change only for a new text, but every load counts: on
    // DB2/400 the same name must still overwrite an access ID typed since.
    const bool same = c_.txtDBname.text() == name;
    c_.txtDBname.SetText(name);
    if (same) DatabaseNameChanged();
}

void ParameterFields::EnableParamFields() {
    c_.txtDbDATname.SetEnabled(true);
    for (TextBox* box : {&c_.txtDBname, &c_.txtAccessID, &c_.txtAccessPW, &c_.txtConnectID, &c_.txtTableSto,
                         &c_.txtIndexSto, &c_.txtRecowner}) {
        box->SetEnabled(true);
    }
}

void ParameterFields::ClearParamFields() {
    // Through the label's handler this empties the file name of the current entry's record, which
    // need not be record 0.
    c_.txtDbDATname.SetCaption("");
    c_.txtDbDATname.SetEnabled(false);
    for (TextBox* box : {&c_.txtAccessID, &c_.txtAccessPW, &c_.txtDBname, &c_.txtTableSto, &c_.txtIndexSto,
                         &c_.txtRecowner, &c_.txtConnectID}) {
        box->SetText("");
        box->SetEnabled(false);
    }
}

void ParameterFields::ShowSelectedEntry() {
    const int selected = c_.lstCreate.listIndex();
    if (selected < 0) return;
    state_.currentEntry = selected;
    c_.txtDbDATname.SetCaption(state_.scriptParams.at(selected).dbFileName);
    // Every text box shows the shared record 0, whichever entry is current.
    const ScriptParams shared = state_.scriptParams.at(0);
    // The values come from a copy because each SetText can run a handler that writes to record 0.
    // The access fields are loaded before the database name, so on DB2/400 the name, when it is
    // loaded, still has the last word on them.
    c_.txtAccessID.SetText(shared.accessId);
    c_.txtAccessPW.SetText(shared.accessPassword);
    LoadDatabaseName(shared.dbName);
    c_.txtIndexSto.SetText(shared.indexStorageGroup);
    c_.txtTableSto.SetText(shared.tableStorageGroup);
    c_.txtRecowner.SetText(shared.tableOwner);
    c_.txtConnectID.SetText(shared.connectId);
    c_.lblCreateProdName.SetCaption(EntryCaption(state_, codes_, c_.lstCreate.SelectedText()));
}

std::optional<std::string> ParameterFields::RebuildCatalog() {
    c_.lstProduct.Clear();
    CatalogScan scan = BuildCatalog(state_, codes_);
    for (const std::string& entry : scan.entries) c_.lstProduct.AddItem(entry);
    c_.btnAdd.SetEnabled(scan.addButtonsEnabled);
    c_.btnAddall.SetEnabled(scan.addButtonsEnabled);
    c_.btnRemove.SetEnabled(false);
    return std::move(scan.failure);
}

void ParameterFields::SwitchDatabaseKind(DatabaseKind kind) {
    c_.lstCreate.Clear();
    state_.dbKindSuffix = kind == DatabaseKind::Demo ? "dmo" : "sys";
    const std::optional<std::string> failure = RebuildCatalog();
    ClearParamFields();
    c_.btnScripts.SetEnabled(false);
    c_.lblCreateProdName.SetCaption("");
    if (c_.lstProduct.ListCount() > 0) c_.lstProduct.SetListIndex(0);
    Form& window = c_.lstProduct.form();
    window.SetFocus(c_.lstProduct);
    // Said once the window is settled, as Create Scripts says a CD file it
    // cannot read; an empty list alone would pass for a CD without them.
    if (failure) {
        window.host().ShowMessage(
            {kProgramTitle, *failure, MessageIcon::Stop, MessageButtons::Ok, MessageResult::Ok});
    }
}

}  // namespace schemagen
