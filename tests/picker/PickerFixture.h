#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "setup/picker/DirSeek.h"
#include "setup/picker/frmCreateDir.h"
#include "setup/platform/FolderAccess.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "tests/picker/ScriptedFolders.h"
#include "tests/support/RecordingUiHost.h"
#include "tests/support/TempDir.h"

namespace schemagen::testing {

// A path written with "/" in the system's own form.
inline std::string Native(std::string path) {
    for (char& c : path) {
        if (c == '/') c = PathStyle::Native().separator;
    }
    return path;
}

// Real folders in a temporary folder (alpha, alpha/inner, beta, a hidden
// folder and a file), the picker over them opening there, and a recording
// host that lets a test act in each modal showing as a person would.
class PickerFixture : public ::testing::Test {
protected:
    PickerFixture() {
        for (const char* name : {"alpha/inner", "beta", ".hidden"}) {
            std::filesystem::create_directories(dir.path() / name);
        }
        dir.Write("notes.txt", "x");
        folders.current = root;
        folders.drives = {Root()};
        app.SetHelpFile("/cd/setup/ztinseng.hlp");
    }

    // A folder below the temporary one, written with "/" and given in the
    // system's own form.
    std::string P(const std::string& relative) const { return Native(root + "/" + relative); }
    // The root of the drive the temporary folder lies on.
    std::string Root() const { return FolderRoot(PathStyle::Native(), root); }

    DirSeek& Picker() {
        if (!picker) picker = std::make_unique<DirSeek>(app, state, folders);
        return *picker;
    }
    // The next showing of the picker runs the action.
    void OnPicker(std::function<void(DirSeek&)> action) {
        host.OnModal("DirSeek",
                     [action = std::move(action)](Form& form) { action(static_cast<DirSeek&>(form)); });
    }
    // The next showing of the create-folder dialog runs the action.
    void OnCreateDir(std::function<void(frmCreateDir&)> action) {
        host.OnModal("frmCreateDir",
                     [action = std::move(action)](Form& form) { action(static_cast<frmCreateDir&>(form)); });
    }

    TempDir dir;
    const std::string root = Utf8FromPath(dir.path());
    ScriptedFolders folders;
    RecordingUiHost host;
    UiApp app{host};
    SetupState state;
    std::unique_ptr<DirSeek> picker;
};

// What a person does: puts the caret in the box and types over its text.
inline void TypeInto(Form& form, TextBox& box, const std::string& text) {
    form.UserFocus(box);
    box.SelectAll();
    if (text.empty()) {
        form.PressKey({key::kBack, shift::kNone, key::kBack});
    } else {
        form.TypeText(text);
    }
}

inline void PressEnter(Form& form) {
    form.PressKey({key::kReturn, shift::kNone, key::kReturn});
}

inline void PressEscape(Form& form) {
    form.PressKey({key::kEscape, shift::kNone, key::kEscape});
}

// The row of a folder in the list; -1 when it is not shown.
inline int RowOf(const FolderList& list, const std::string& path) {
    for (std::size_t i = 0; i < list.entries().size(); ++i) {
        if (list.entries()[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace schemagen::testing
