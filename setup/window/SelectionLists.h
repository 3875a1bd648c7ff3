#pragma once

#include <string>
#include <vector>

#include "setup/window/MainWindowControls.h"
#include "setup/window/ParameterFields.h"

namespace schemagen {

struct SetupState;
class UiHost;
class ProductCodeFile;

// The two selection lists of the main window and the buttons between them:
// Add, Add All and Remove with the stand-alone rules, the new entries'
// records and names, and the states of the buttons and of Merge DB Files.
class SelectionLists {
public:
    SelectionLists(SetupState& state, UiHost& host, const ProductCodeFile& codes, MainWindowControls& controls,
                   ParameterFields& fields);
    SelectionLists(const SelectionLists&) = delete;
    SelectionLists& operator=(const SelectionLists&) = delete;

    // Attaches the buttons, double-clicks, Enter keys and the caption under
    // lstProduct.
    void Wire();

    void Add();
    void AddAll();
    void Remove();

private:
    void AddFocusRule();
    void RemoveFocusRule();
    // Refuses a move that would take lstCreate past the parameter store.
    bool RoomFor(int entries);
    void SetMergeOption(bool hasBaseProduct);
    std::string KindText() const;

    SetupState& state_;
    UiHost& host_;
    const ProductCodeFile& codes_;
    MainWindowControls& c_;
    ParameterFields& fields_;
};

bool IsStandAloneCode(const std::string& code);

// Add's stand-alone rule, for an entry and the scripts-to-create list as it
// stands (sorted, as lstCreate keeps it): a stand-alone entry joins only a
// list that is empty or starts with FK; nothing joins a list holding one.
enum class StandAloneRefusal { None, OthersListed, StandAloneListed };
StandAloneRefusal StandAloneRefusalOf(const std::vector<std::string>& created, const std::string& entry);

}  // namespace schemagen
