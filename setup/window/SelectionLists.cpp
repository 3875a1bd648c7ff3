/*
 * Moves applications between lstProduct and lstCreate and keeps the buttons, the merge box and the
 * parameter records in step with them. Record i belongs to entry i of lstCreate, so an entry put
 * into or taken out of that list needs its record inserted or removed as well, with the list's new
 * count. Add, AddAll and Remove do the moving and then have ParameterFields load the fields. The
 * focus rules are separate, and run after Add or Remove for the buttons and the Enter key but not
 * for a double click.
 */
#include "setup/window/SelectionLists.h"

#include "setup/catalog/ProductCatalog.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Form.h"
#include "setup/ui/Keys.h"
#include "setup/ui/UiHost.h"

namespace schemagen {
namespace {

constexpr const char* kStandAloneSentence =
    "FKDMO/AUSYS is a standalone Framekit Database and can only be installed as a separate instance from other "
    "Zentrik Applications.\r\r";


}  // namespace

bool IsStandAloneCode(const std::string& code) { return code == "FK" || code == "AU"; }

// Decides from the entries alone and changes nothing, so Add can ask before it touches a list. An
// empty created list refuses no entry, and an ordinary entry is refused as soon as one stand-alone
// code is listed.
StandAloneRefusal StandAloneRefusalOf(const std::vector<std::string>& created, const std::string& entry) {
    if (IsStandAloneCode(EntryProduct(entry))) {
        return !created.empty() && EntryProduct(created.front()) != "FK" ? StandAloneRefusal::OthersListed
                                                                         : StandAloneRefusal::None;
    }
    for (const std::string& existing : created) {
        if (IsStandAloneCode(EntryProduct(existing))) return StandAloneRefusal::StandAloneListed;
    }
    return StandAloneRefusal::None;
}

SelectionLists::SelectionLists(SetupState& state, UiHost& host, const ProductCodeFile& codes,
                               MainWindowControls& controls, ParameterFields& fields)
    : state_(state), host_(host), codes_(codes), c_(controls), fields_(fields) {}

void SelectionLists::Wire() {
    c_.lstProduct.onClick = [this] {
        c_.lblProdAppName.SetCaption(EntryCaption(state_, codes_, c_.lstProduct.SelectedText()));
    };
    c_.lstProduct.onDblClick = [this] { Add(); };
    c_.lstCreate.onDblClick = [this] { Remove(); };
    c_.btnAdd.onClick = [this] {
        Add();
        AddFocusRule();
    };
    c_.btnAddall.onClick = [this] { AddAll(); };
    c_.btnRemove.onClick = [this] {
        Remove();
        RemoveFocusRule();
    };
    // Enter runs the button's operation even while the button is disabled.
    c_.lstProduct.onKeyPress = [this](int& character) {
        if (character != key::kReturn) return;
        Add();
        AddFocusRule();
    };
    c_.lstCreate.onKeyPress = [this](int& character) {
        if (character != key::kReturn) return;
        Remove();
        RemoveFocusRule();
    };
}

// Anything but a chosen optSystem counts as the demo kind. The first letter of the result also
// goes into the DB file names.
std::string SelectionLists::KindText() const { return c_.optSystem.value() ? "SYS" : "DMO"; }

// Having a base product only makes the box available and leaves its check mark as it was. Without
// one the mark is cleared too, since CreateScriptsInputOf reads the value of a disabled box as
// well.
void SelectionLists::SetMergeOption(bool hasBaseProduct) {
    if (hasBaseProduct) {
        c_.chkDAT.SetEnabled(true);
    } else {
        c_.chkDAT.SetValue(CheckValue::Unchecked);
        c_.chkDAT.SetEnabled(false);
    }
}

bool SelectionLists::RoomFor(int entries) {
    if (c_.lstCreate.ListCount() + entries <= ScriptParamsStore::kCapacity) return true;
    host_.ShowMessage({kProgramTitle,
                       "One setup script can hold at most " + std::to_string(ScriptParamsStore::kCapacity) +
                           " applications.\rRemove applications from Loadwright Scripts to Create before adding more.",
                       MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
    return false;
}

void SelectionLists::Add() {
    const int b = c_.lstProduct.listIndex();
    // Nothing is selected. The check matters because Enter gets here even while the Add button is
    // disabled.
    if (b < 0) return;
    const std::string entry = c_.lstProduct.List(b);
    const std::string code = EntryProduct(entry);

    switch (StandAloneRefusalOf(c_.lstCreate.items(), entry)) {
        case StandAloneRefusal::OthersListed:
            host_.ShowMessage({kProgramTitle,
                               std::string(kStandAloneSentence) +
                                   "Please Remove all other Applications before attempting to create a FKDMO or "
                                   "AUSYS script.",
                               MessageIcon::Stop, MessageButtons::Ok, MessageResult::Ok});
            return;
        case StandAloneRefusal::StandAloneListed:
            host_.ShowMessage({kProgramTitle,
                               std::string(kStandAloneSentence) +
                                   "Please Remove FKDMO or AUSYS before attempting to create other Application "
                                   "scripts.",
                               MessageIcon::Stop, MessageButtons::Ok, MessageResult::Ok});
            return;
        case StandAloneRefusal::None:
            break;
    }
    if (!RoomFor(1)) return;
    if (IsStandAloneCode(code)) {
        c_.chkDAT.SetValue(CheckValue::Unchecked);
        c_.chkDAT.SetEnabled(false);
    }

    // AddItem tells where the list put the entry, and that place, not the end of the list, is
    // where the record has to go.
    const int p = c_.lstCreate.AddItem(entry);
    c_.lstProduct.RemoveItem(b);
    if (b > 0) {
        c_.lstProduct.SetListIndex(b - 1);
    } else if (c_.lstProduct.ListCount() > 0) {
        c_.lstProduct.SetListIndex(0);
    }
    if (c_.lstProduct.ListCount() == 0) {
        c_.btnAdd.SetEnabled(false);
        c_.btnAddall.SetEnabled(false);
        c_.lblProdAppName.SetCaption("");
    }
    c_.btnRemove.SetEnabled(true);
    c_.btnScripts.SetEnabled(true);

    // InsertEntryRecord is given the state and the new count but no index, so the current entry is
    // set first. The record is looked up only after the insertion.
    state_.currentEntry = p;
    fields_.EnableParamFields();
    InsertEntryRecord(state_, c_.lstCreate.ListCount());
    const std::string kind = KindText();
    ScriptParams& record = state_.scriptParams.at(p);
    // Code, language and the first letter of the kind: FK with a language of ENG and the kind DMO
    // gives FKENGD.DB.
    record.dbFileName = code + EntryLanguage(entry) + kind.substr(0, 1) + ".DB";
    state_.baseProduct = LookupProductCode(state_, codes_, code).baseProduct;
    SetMergeOption(!state_.baseProduct.empty());
    // A tools database name wins over the built one; without it a product line of HR and the kind
    // SYS give HRSYS.
    record.dbName = state_.toolsDbName.empty() ? state_.productLine + kind : state_.toolsDbName;

    c_.txtDbDATname.SetCaption(record.dbFileName);
    // The name travels through the text box's change handling into record 0, the one the fields
    // show, while record p has its own copy already.
    fields_.LoadDatabaseName(record.dbName);
    c_.lstCreate.SetListIndex(p);
}

void SelectionLists::AddFocusRule() {
    Form& form = c_.lstProduct.form();
    // A disabled Add button cannot take the focus (Add All may leave
    // stand-alone entries behind it): the scripts list takes it then.
    if (c_.lstProduct.ListCount() > 0 && form.SetFocus(c_.btnAdd)) return;
    form.SetFocus(c_.lstCreate);
}

void SelectionLists::AddAll() {
    int toAdd = 0;
    for (const std::string& entry : c_.lstProduct.items()) {
        if (!IsStandAloneCode(EntryProduct(entry))) ++toAdd;
    }
    int movedBack = 0;
    for (const std::string& entry : c_.lstCreate.items()) {
        if (IsStandAloneCode(EntryProduct(entry))) {
            movedBack = 1;
            break;
        }
    }
    // Stand-alone entries are not added, and the one moved back frees a place: with 5 ordinary
    // applications to add and one moved back, room for 4 more is enough. Asking before the first
    // change means that a refusal leaves both lists as they were.
    if (!RoomFor(toAdd - movedBack)) return;

    for (int i = 0; i < c_.lstCreate.ListCount(); ++i) {
        const std::string entry = c_.lstCreate.List(i);
        if (!IsStandAloneCode(EntryProduct(entry))) continue;
        c_.lstProduct.AddItem(entry);
        c_.lstCreate.RemoveItem(i);
        // Each record moves with its entry, so the DB file names stay right;
        // the values the fields show stay in record 0 as the user left them.
        ScriptParams shared = state_.scriptParams.at(0);
        RemoveEntryRecord(state_, i, c_.lstCreate.ListCount());
        // Only the file name comes from the record that is first after the removal. If entry 0 was
        // taken out, record 0 now has the next entry's file name but still the access ID and the
        // other values saved above.
        shared.dbFileName = state_.scriptParams.at(0).dbFileName;
        state_.scriptParams.at(0) = std::move(shared);
        break;
    }

    // Counted after the moved-back entry has joined the list. The loop only copies entries to
    // lstCreate, so the indexes into lstProduct hold until the removal below.
    const int count = c_.lstProduct.ListCount();
    const std::string kind = KindText();
    for (int i = 0; i < count; ++i) {
        const std::string entry = c_.lstProduct.List(i);
        const std::string code = EntryProduct(entry);
        if (IsStandAloneCode(code)) continue;
        const int p = c_.lstCreate.AddItem(entry);
        fields_.EnableParamFields();
        state_.currentEntry = p;
        InsertEntryRecord(state_, c_.lstCreate.ListCount());
        state_.baseProduct = LookupProductCode(state_, codes_, code).baseProduct;
        ScriptParams& record = state_.scriptParams.at(p);
        record.dbFileName = code + EntryLanguage(entry) + kind.substr(0, 1) + ".DB";
        record.dbName = state_.productLine + kind;
        c_.txtDbDATname.SetCaption(record.dbFileName);
        SetMergeOption(!state_.baseProduct.empty());
    }
    // Runs from the end so that a removal does not shift an entry still to be looked at. With an
    // ordinary entry, FK and another ordinary one, index 2 goes, 1 is skipped and 0 goes, which
    // leaves FK.
    for (int i = count - 1; i >= 0; --i) {
        if (!IsStandAloneCode(EntryProduct(c_.lstProduct.List(i)))) c_.lstProduct.RemoveItem(i);
    }

    c_.lstCreate.form().SetFocus(c_.lstCreate);
    if (c_.lstCreate.ListCount() > 0) c_.lstCreate.SetListIndex(0);
    // The loop left currentEntry at the last entry added; this sets it to the selected one and
    // loads the fields to match.
    fields_.ShowSelectedEntry();
    c_.btnAdd.SetEnabled(false);
    c_.btnAddall.SetEnabled(false);
    c_.btnRemove.SetEnabled(true);
    c_.btnScripts.SetEnabled(true);
    c_.lblProdAppName.SetCaption("");
}

void SelectionLists::Remove() {
    const int i = c_.lstCreate.listIndex();
    if (i < 0) return;
    const std::string entry = c_.lstCreate.List(i);
    const std::string code = EntryProduct(entry);

    // The entry's new place in lstProduct is kept so that it can be selected there at the end.
    const int back = c_.lstProduct.AddItem(entry);
    c_.lstCreate.RemoveItem(i);
    if (i > 0) {
        c_.lstCreate.SetListIndex(i - 1);
    } else if (c_.lstCreate.ListCount() > 0) {
        c_.lstCreate.SetListIndex(0);
    }
    if (code == "FK") {
        fields_.ShowSelectedEntry();
        c_.chkDAT.SetEnabled(true);
    }
    if (c_.lstCreate.ListCount() == 0) {
        fields_.ClearParamFields();
        c_.btnRemove.SetEnabled(false);
        c_.btnScripts.SetEnabled(false);
        c_.lblCreateProdName.SetCaption("");
    }
    c_.btnAdd.SetEnabled(true);
    c_.btnAddall.SetEnabled(true);
    c_.lstProduct.SetListIndex(back);
    // Until here the records are still in the order from before the removal. If entry 0 of 3 goes,
    // entry 0 is selected again but record 0 is still the removed one's, so the fields must be
    // loaded once more after the records have moved up. With no entry left to select, that call
    // does nothing.
    RemoveEntryRecord(state_, i, c_.lstCreate.ListCount());
    fields_.ShowSelectedEntry();
}

// Once the last entry is gone Remove has disabled its button, so the focus goes to the
// applications list instead.
void SelectionLists::RemoveFocusRule() {
    Form& form = c_.lstCreate.form();
    if (c_.lstCreate.ListCount() > 0) {
        form.SetFocus(c_.btnRemove);
        fields_.ShowSelectedEntry();
    } else {
        form.SetFocus(c_.lstProduct);
    }
}

}  // namespace schemagen
