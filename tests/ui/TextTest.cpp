/*
 * Checks the text and number helpers of the windows: access keys in captions, twips and pixels,
 * upper case and shortcut names.
 */
#include <gtest/gtest.h>

#include "setup/ui/Keys.h"
#include "setup/ui/Text.h"

namespace schemagen {
namespace {

TEST(AccessKeys, TheLetterBehindASingleAmpersandInUpperCase) {
    EXPECT_EQ(AccessKeyOf("Zentrik &Application"), 'A');
    EXPECT_EQ(AccessKeyOf("De&mo"), 'M');
    EXPECT_EQ(AccessKeyOf("Add >>"), 0);
    // A doubled ampersand stands for a literal one and marks nothing, so the key is J.
    EXPECT_EQ(AccessKeyOf("Tom && &Jerry"), 'J');
    EXPECT_EQ(AccessKeyOf("trailing &"), 0);
}

TEST(AccessKeys, ShownTextDropsSingleAmpersandsAndHalvesDoubleOnes) {
    EXPECT_EQ(WithoutAccessKeys("Inde&x Storage Group"), "Index Storage Group");
    EXPECT_EQ(WithoutAccessKeys("A && B"), "A & B");
    EXPECT_EQ(WithoutAccessKeys("..."), "...");
}

TEST(Twips, FifteenTwipsAPixelAt96DpiAndScaledWithTheScreen) {
    // At 96 dpi, 9570 / 15 is 638 exactly. Results are rounded to the nearest pixel: 7 / 15 gives
    // 0, 8 / 15 gives 1.
    EXPECT_EQ(TwipsToPixels(9570, 96), 638);
    EXPECT_EQ(TwipsToPixels(195, 96), 13);
    EXPECT_EQ(TwipsToPixels(7, 96), 0);
    EXPECT_EQ(TwipsToPixels(8, 96), 1);
    EXPECT_EQ(TwipsToPixels(1440, 144), 144);
    EXPECT_EQ(PixelsToTwips(638, 96), 9570);
}

TEST(Characters, UpperCaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperCaseCharacter('q'), 'Q');
    // 0xE9 is a small e acute and stays as it is.
    EXPECT_EQ(UpperCaseCharacter(0xE9), 0xE9);
}

TEST(Shortcuts, ReadAsMenusShowThem) {
    EXPECT_EQ(ShortcutText({'X', shift::kCtrl}), "Ctrl+X");
    EXPECT_EQ(ShortcutText({key::kF1, shift::kNone}), "F1");
    EXPECT_EQ(ShortcutText({}), "");
}

}  // namespace
}  // namespace schemagen
