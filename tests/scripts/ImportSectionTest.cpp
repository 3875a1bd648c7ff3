/*
 * Table-driven tests of how import passes are planned and written. The first test turns each plan
 * into a short text and compares it with the row. The second feeds the passes of a plan to
 * WritePass through one shared reader over an in-memory script, then compares the last pass's
 * output byte for byte. Because the reader keeps its position between calls, passes have to be
 * written in plan order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/scripts/ImportSection.h"
#include "tests/scripts/InMemoryScript.h"

namespace schemagen {
namespace {

// Puts letter, number and order into one string, so "s1,s2,d1,d2" checks a four-pass plan in a
// single comparison. An empty plan gives an empty string.
std::string Passes(const PassPlan& plan) {
    std::string text;
    for (const Pass& pass : plan.passes) {
        if (!text.empty()) text += ",";
        text += pass.kindLetter;
        text += std::to_string(pass.number);
    }
    return text;
}

TEST(PassPlan, EveryRowOfThePlan) {
    struct Case {
        bool merge;
        const char* kind;
        const char* p;
        const char* b;
        int k;
        const char* passes;
    };
    // With b "HR" and k 2, sys gives "s1,s2" unmerged but only "s1" merged. With b empty, dmo
    // gives "d1" unmerged but "s1,d1" merged.
    const Case cases[] = {
        {true, "sys", "HR", "HR", 1, "s1"},
        {true, "sys", "AA", "HR", 2, "s1"},
        {true, "dmo", "HR", "HR", 1, "s1,d1"},
        {true, "dmo", "AA", "", 1, "s1,d1"},
        {false, "sys", "AA", "", 1, "s1"},
        {false, "sys", "HR", "HR", 1, "s1"},
        {false, "sys", "AA", "HR", 2, "s1,s2"},
        {false, "dmo", "HR", "HR", 1, "s1,d1"},
        {false, "dmo", "AA", "HR", 2, "s1,s2,d1,d2"},
        {false, "dmo", "AA", "", 1, "d1"},
    };
    for (const Case& c : cases) {
        // The initializer is positional and its order differs from that of Case: p, b, k, kind,
        // merge.
        const PassPlan plan = PlanPasses({c.p, c.b, c.k, c.kind, c.merge});
        EXPECT_EQ(Passes(plan), c.passes) << "merge=" << c.merge << " " << c.kind << " P=" << c.p << " B=" << c.b;
        EXPECT_EQ(plan.count, static_cast<int>(plan.passes.size()));
    }
}

// One whole pass on Oracle, with its file stem and import block.
struct PassCase {
    const char* name;
    bool merge;
    const char* kind;
    const char* p;
    const char* b;
    int k;
    const char* productLine;
    // Zero-based: index 2 in "s1,s2,d1,d2" is d1, hence the stem "aaengd1".
    std::size_t passIndex;
    const char* stem;
    bool ignoreDups;
    bool copied;
};

TEST(WritePass, StemsIgnoreDupsAndImportBlocks) {
    const PassCase cases[] = {
        {"demo application, second system pass", false, "dmo", "AA", "HR", 2, "HR", 1, "aaengs2", true, true},
        {"demo application, first demo pass", false, "dmo", "AA", "HR", 2, "HR", 2, "aaengd1", false, true},
        {"demo application, second demo pass", false, "dmo", "AA", "HR", 2, "HR", 3, "aaengd2", true, true},
        {"base product itself, demo pass", false, "dmo", "HR", "HR", 1, "HR", 1, "hrengd1", false, true},
        {"stand-alone FK", false, "dmo", "FK", "", 1, "FK", 0, "fkengd", false, false},
        {"stand-alone AU", false, "sys", "AU", "", 1, "AU", 0, "auengs", false, false},
        {"no base product", false, "dmo", "AA", "", 1, "AA", 0, "aaengd1", false, false},
        {"merge, self-based base, system", true, "dmo", "HR", "HR", 1, "HR", 0, "hrengs", false, false},
        {"merge, self-based base, demo", true, "dmo", "HR", "HR", 1, "HR", 1, "hrengd", false, false},
        {"merge, base without entry", true, "sys", "BA", "", 1, "BA", 0, "baengs1", false, false},
    };
    // One ZT block per pass of the longest plan, which has four. The header line must not show up
    // in any expected output.
    const std::string script =
        "REM header\r\n"
        "set insert_data_once ZT1;\r\n"
        "load ZT1;\r\n"
        "import *;\r\n"
        "set insert_data_once ZT2;\r\n"
        "load ZT2;\r\n"
        "import *;\r\n"
        "set insert_data_once ZT3;\r\n"
        "load ZT3;\r\n"
        "import *;\r\n"
        "set insert_data_once ZT4;\r\n"
        "load ZT4;\r\n"
        "import *;\r\n";
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ElementPlanInput input{c.p, c.b, c.k, c.kind, c.merge};
        const PassPlan plan = PlanPasses(input);
        // Stops the test before the loop below could index past the end of the plan.
        ASSERT_LT(c.passIndex, plan.passes.size());
        testing::StringInput in(script);
        std::vector<char> block(InputScriptReader::kSmallestBlock);
        InputScriptReader reader(in, block);
        testing::StringSink out;
        // Earlier passes are written only to move the reader on; clearing the sink drops their
        // text. For index 3, three blocks are consumed first and ZT4 remains to be compared.
        for (std::size_t i = 0; i <= c.passIndex; ++i) {
            out.clear();
            WritePass(out, input, plan, plan.passes[i], "ENG", c.productLine,
                      {"c:\\temp\\", "d:\\cd\\data", '\\', "ORA"}, {}, reader);
        }
        std::string expected = std::string("set log c:\\temp\\") + c.stem + ".log;\r\nset input d:\\cd\\data\\" + c.stem +
                               ".db;\r\nset no view;\r\nset no space;\r\nset no trace;\r\n";
        if (c.ignoreDups) expected += "set ignore_dups;\r\n";
        if (c.copied) {
            const std::string block = std::to_string(c.passIndex + 1);
            expected += "set insert_data_once ZT" + block + ";\r\nload ZT" + block + ";\r\n";
        }
        expected += "import *;\r\n\r\n";
        EXPECT_EQ(out.text(), expected);
    }
}

}  // namespace
}  // namespace schemagen
