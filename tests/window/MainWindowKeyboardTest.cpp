#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "setup/ui/Text.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

using testing::MainWindowFixture;

// Alt and a letter key, with the lower-case letter the key types, as the
// window system reports it.
KeyStroke Alt(char letter) {
    KeyStroke stroke = KeyForCharacter(letter);
    stroke.shift |= shift::kAlt;
    return stroke;
}

struct Platform {
    const char* dbType;
    bool connectId;
    bool ownerAndStorageGroups;
};

void PrintTo(const Platform& p, std::ostream* out) {
    *out << p.dbType;
}

std::string PlatformName(const ::testing::TestParamInfo<Platform>& info) {
    return info.param.dbType;
}

// The window's access keys with a person's keys, on every layout: each
// label's key reaches its own field, and an Alt key never types.
class MainWindowKeyboardTest : public ::testing::TestWithParam<Platform>, public MainWindowFixture {
protected:
    void SetUp() override {
        AddDataFiles({"HRENGD1.DB", "GLENGD1.DB"});
        SetDbType(GetParam().dbType);
        ASSERT_EQ(Start(), std::nullopt);
        // An entry in the scripts list enables the parameter fields.
        Add("GL-ENG");
        ASSERT_TRUE(window->txtDBname.enabled());
    }
    frmDbPrompt& w() { return *window; }

    struct Labelled {
        Label* label;
        char letter;
        TextBox* field;
        bool shown;
    };
    std::vector<Labelled> Fields() {
        const Platform& p = GetParam();
        return {
            {&w().Label2, 'n', &w().txtDBname, true},
            {&w().lblAccessid, 'i', &w().txtAccessID, true},
            {&w().lblAccessPW, 'p', &w().txtAccessPW, true},
            {&w().lblConnectID, 'c', &w().txtConnectID, p.connectId},
            {&w().lblTemp, 'o', &w().txtRecowner, p.ownerAndStorageGroups},
            {&w().lblIndexSto, 'x', &w().txtIndexSto, p.ownerAndStorageGroups},
            {&w().lblTableSto, 't', &w().txtTableSto, p.ownerAndStorageGroups},
            {&w().lblOutputDir, 'o', &w().txtLWSOutputDir, true},
            {&w().lblLogDir, 'l', &w().txtLogDir, true},
        };
    }
    // The control before the label in tab order that can take the focus: of
    // two controls sharing a letter (Table &Owner, Directory for &Output
    // Scripts), the next one after the focus answers.
    Control& Before(const Control& label) {
        for (int i = label.tabIndex() - 1; i >= 0; --i) {
            Control& c = *w().controls()[static_cast<std::size_t>(i)];
            if (c.CanFocus()) return c;
        }
        return w().lstProduct;
    }
    // Whether a visible, enabled control or a menu of the window has this access key.
    bool IsActiveAccessKey(char letter) {
        const int key = UpperCaseCharacter(letter);
        for (const auto& menu : w().menus()) {
            if (menu->CanAct() && AccessKeyOf(menu->caption()) == key) return true;
        }
        for (const auto& c : w().controls()) {
            const auto* captioned = dynamic_cast<const CaptionedControl*>(c.get());
            if (captioned && captioned->accessKey() == key && c->CanAct()) return true;
        }
        return false;
    }
};

TEST_P(MainWindowKeyboardTest, EachLabelsAccessKeyFocusesItsOwnFieldAndWhatIsTypedGoesThere) {
    for (const Labelled& l : Fields()) {
        SCOPED_TRACE(l.label->name());
        Control& before = Before(*l.label);
        w().UserFocus(before);
        w().PressKey(Alt(l.letter));
        if (!l.shown) {
            // Table &Owner shares its letter with Directory for &Output Scripts.
            if (!IsActiveAccessKey(l.letter)) {
                EXPECT_EQ(w().focus(), &before);
            }
            EXPECT_NE(w().focus(), l.field);
            continue;
        }
        ASSERT_EQ(w().focus(), l.field);
        // The focus selects the whole text: what is typed replaces it.
        w().UserSelectText(*l.field, 0, l.field->TextLength());
        w().TypeText("s1");
        EXPECT_EQ(l.field->text().size(), 2u) << l.field->text();
    }
    // The lists' labels too.
    w().PressKey(Alt('s'));
    EXPECT_EQ(w().focus(), &w().lstCreate);
    w().PressKey(Alt('a'));
    EXPECT_EQ(w().focus(), &w().lstProduct);
}

// On every layout, a letter that is no visible, enabled control's access key
// does nothing when pressed with Alt in a text box: the focus stays, and the
// letter is not typed.
TEST_P(MainWindowKeyboardTest, AnAltLetterThatIsNoActiveAccessKeyTypesNothing) {
    std::string inactive;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!IsActiveAccessKey(letter)) inactive += letter;
    }
    // Among them, the letters of the labels the layout hides (as far as no
    // other control has them).
    for (const Labelled& l : Fields()) {
        if (l.shown) {
            EXPECT_EQ(inactive.find(l.letter), std::string::npos) << l.label->name();
        }
    }
    if (!GetParam().ownerAndStorageGroups) {
        EXPECT_NE(inactive.find('x'), std::string::npos);
        EXPECT_NE(inactive.find('t'), std::string::npos);
    }
    for (TextBox* box : {&w().txtDBname, &w().txtAccessID}) {
        w().UserFocus(*box);
        w().TypeText("db");
        const std::string typed = box->text();
        for (const char letter : inactive) {
            SCOPED_TRACE(box->name() + " Alt+" + letter);
            EXPECT_TRUE(w().PressKey(Alt(letter)).handled);
            EXPECT_EQ(w().focus(), box);
            EXPECT_EQ(box->text(), typed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainWindowKeyboardTest,
                         ::testing::Values(Platform{"ORACLE", false, false}, Platform{"SYBASE", false, false},
                                           Platform{"INFORMIX", true, false}, Platform{"DB2400", true, false},
                                           Platform{"DB2", true, true}, Platform{"DB2MDI", true, true},
                                           Platform{"DB2ODBC", true, true}),
                         PlatformName);

// Every label with an access key names the field it labels, so that no
// renderer has to guess it from the tab order.
TEST(MainWindowLabels, EveryLabelWithAnAccessKeyLabelsAField) {
    MainWindowFixture f;
    f.SetDbType("DB2");
    ASSERT_EQ(f.Start(), std::nullopt);
    for (const auto& c : f.window->controls()) {
        if (c->kind() != ControlKind::Label) continue;
        const auto& label = static_cast<const Label&>(*c);
        if (label.accessKey() == 0) continue;
        SCOPED_TRACE(label.name());
        ASSERT_NE(label.labelFor(), nullptr);
        EXPECT_TRUE(label.labelFor()->Focusable()) << label.labelFor()->name();
    }
}

}  // namespace
}  // namespace schemagen
