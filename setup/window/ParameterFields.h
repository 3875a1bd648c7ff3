#pragma once

#include <optional>
#include <string>

#include "setup/state/ScriptParams.h"
#include "setup/window/MainWindowControls.h"

namespace schemagen {

struct SetupState;
class ProductCodeFile;

enum class DatabaseKind { Demo, System };

// The database parameter fields of the main window and the store behind them:
// the seven text boxes edit the shared record 0, the DB file name label the
// current entry's record.
class ParameterFields {
public:
    ParameterFields(SetupState& state, const ProductCodeFile& codes, MainWindowControls& controls);
    ParameterFields(const ParameterFields&) = delete;
    ParameterFields& operator=(const ParameterFields&) = delete;

    // Attaches the change, key and focus handling to the controls and the
    // click handling to lstCreate and the kind options.
    void Wire();

    void EnableParamFields();
    // Empties and disables the fields; the binding empties record 0 with them.
    void ClearParamFields();
    // Loads the fields for the entry selected in lstCreate.
    void ShowSelectedEntry();
    // Puts a name into the database name field; its change handling runs
    // even when the field held that name already.
    void LoadDatabaseName(const std::string& name);
    // Empties lstCreate, rebuilds the applications list for the kind and
    // clears the fields. A data folder that cannot be listed is said in a
    // message box, with the list left empty.
    void SwitchDatabaseKind(DatabaseKind kind);
    // Rebuilds lstProduct from the data folder and sets the Add buttons; the
    // sentence that names the data folder and the reason when it cannot be
    // listed (the list is then empty). Reporting it is the caller's part.
    [[nodiscard]] std::optional<std::string> RebuildCatalog();

private:
    // Record 0's copy of one field's text, following the field edit by edit
    // while the store has had no write but the followers' own (each of which
    // writes its own field only).
    class RecordFollower {
    public:
        void Follow(const TextBox& box, ScriptParamsStore& store, std::string ScriptParams::*field,
                    std::uint64_t& followerWrites);

    private:
        TextFollower text_;
        std::uint64_t otherWrites_ = 0;
    };

    void DatabaseNameChanged();
    void WireTextBox(TextBox& box, std::string ScriptParams::*field, bool upperCase, bool upperWhileIdsAre);

    SetupState& state_;
    const ProductCodeFile& codes_;
    MainWindowControls& c_;
    std::uint64_t followerWrites_ = 0;  // the store's writes made by the record followers
    RecordFollower dbNameRecord_;
    // On DB2/400 the access fields follow the database name.
    TextFollower accessIdCopy_;
    TextFollower accessPasswordCopy_;
};

// The upper-case form of a typed character; characters without one pass unchanged.
int UpperCaseKey(int character);

}  // namespace schemagen
