// Text for a console goes there as UTF-16: the console shows each character
// of the program's UTF-8, whatever its own code page.

#include "setup/platform/win32/ConsoleText.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/win32/TestConsole.h"

namespace schemagen {
namespace {

TEST(ConsoleTextBuffer, ShowsEachCharacterAndHoldsACutSequenceForItsRest) {
    const testing::TestConsole console;
    ASSERT_NE(console.Buffer(), nullptr) << "no console of the test's own (under Wine: no display?)";
    {
        win32::ConsoleTextBuffer buffer(console.Buffer());
        std::ostream out(&buffer);
        out << "Jos\xC3" << std::flush;
        EXPECT_EQ(console.Rows(0), L"Jos") << "the first byte of e acute waits for the second";
        out << "\xA9 \xE2\x82\xAC \xCE\xA9" << std::flush;
        EXPECT_EQ(console.Rows(0), L"Jos\u00E9 \u20AC \u03A9");
        out << "\n\xD0\x96";
        EXPECT_EQ(console.Rows(1), L"") << "nothing before a flush";
    }
    EXPECT_EQ(console.Rows(1), L"\u0416") << "written out when the buffer goes";
}

}  // namespace
}  // namespace schemagen
