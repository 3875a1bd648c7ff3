#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/picker/frmCreateDir.h"
#include "tests/picker/PickerFixture.h"

namespace schemagen {
namespace {

using testing::PickerFixture;
using testing::PressEnter;

class CreateDirPosixTest : public PickerFixture {};

// Here a name from the root names the folder itself; the Windows rule joins
// every name to the folder.
TEST_F(CreateDirPosixTest, AnAbsoluteNameIsTakenAsItIs) {
    OnPicker([&](DirSeek& p) {
        p.UserClick(p.btnCreateDir);
        EXPECT_EQ(p.CurrentDir.text(), P("alpha/three"));
        p.UserClick(p.btnCancel);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.lblCurDirName.caption(), root);
        d.TypeText(P("alpha/three"));
        PressEnter(d);
    });
    Picker().ShowModal();
    EXPECT_EQ(folders.creations, std::vector<std::string>{P("alpha/three")});
    EXPECT_TRUE(std::filesystem::is_directory(P("alpha/three")));
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace schemagen
