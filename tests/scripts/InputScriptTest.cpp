/*
 * Runs InputScriptReader over scripts held in memory and checks which lines it copies between the
 * marker set insert_data_once and the marker import *. One table of scripts and expected copies
 * drives two parameterized tests: the first reads a script through many block sizes, the second
 * makes each read fail in turn. Both go through CopyAll, which turns a run into a single string,
 * so that block ends and failures can be compared as plain text. A last test looks at the error
 * the reader keeps.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "setup/scripts/InputScript.h"
#include "tests/scripts/InMemoryScript.h"

namespace schemagen {
namespace {

using testing::StringInput;
using testing::StringSink;

// Every block size from the smallest up to well past the longest marker, so
// that each line end, marker and long line meets a block's edge somewhere,
// and the size a run reads with.
std::vector<std::size_t> BlockSizes() {
    std::vector<std::size_t> sizes;
    for (std::size_t size = InputScriptReader::kSmallestBlock; size <= 100; ++size) sizes.push_back(size);
    sizes.push_back(InputScriptBlock::kSize);
    return sizes;
}

// The import blocks a script gives, each followed by "|"; "!" where a read failed.
std::string CopyAll(StringInput& in, std::size_t blockSize, int blocks) {
    std::vector<char> block(blockSize);
    InputScriptReader reader(in, block);
    StringSink out;
    std::string copied;
    for (int i = 0; i < blocks; ++i) {
        // The sink is emptied for each block but the reader is kept, so the next call goes on in
        // the script where the last one stopped.
        out.clear();
        const bool read = reader.CopyImportBlock(out);
        copied += out.text() + (read ? "|" : "!");
        // False must mean a failure and nothing else. The end of the script counts as a successful
        // read of an empty block, which is why two calls on an empty script give "||".
        EXPECT_EQ(read, !reader.failed());
    }
    return copied;
}

std::string CopyAll(const std::string& script, std::size_t blockSize, int blocks) {
    StringInput in(script);
    return CopyAll(in, blockSize, blocks);
}

// At 150 characters such a line cannot fit in any of the sizes up to 100, so there it always spans
// several blocks.
const std::string kLong(150, 'x');  // longer than the smallest blocks

struct CopyCase {
    const char* name;
    // A std::string, because one row holds a NUL byte, which would end a C string early.
    std::string script;
    // How often CopyImportBlock is called, not how many blocks the script holds: the row with four
    // blocks asks for five and expects an empty one last.
    int blocks;
    std::string copied;  // "|" after each block
};

// A block opens with the whole line that holds set insert_data_once and closes before a later line
// that holds import *. If the script ends first, its last line is dropped: the marker followed by
// a and b gives the marker and a. For the same reason a marker on the last line gives an empty
// block.
const CopyCase kCopyCases[] = {
    {"markers inside lines", "x\nREM set insert_data_once\na\n  import *; -- end\nb\n", 1,
     "REM set insert_data_once\r\na\r\n|"},
    {"no marker at all", "a\r\nb\r\n", 2, "||"},
    {"empty script", "", 2, "||"},
    {"end before import: last line lost", "set insert_data_once\r\na\r\nb\r\n", 1,
     "set insert_data_once\r\na\r\n|"},
    {"end before import, no final line end", "set insert_data_once\r\na\r\nb", 1,
     "set insert_data_once\r\na\r\n|"},
    {"marker on the last line", "a\r\nset insert_data_once\r\n", 2, "||"},
    {"last line without line end", "set insert_data_once\r\na\r\nimport *", 2,
     "set insert_data_once\r\na\r\n||"},
    {"case matters", "SET INSERT_DATA_ONCE\nset insert_data_once\nIMPORT *\nimport *\n", 1,
     "set insert_data_once\r\nIMPORT *\r\n|"},
    {"the opening line is written even when it holds import *",
     "set insert_data_once; import *\r\na\r\nimport *;\r\nz\r\n", 1,
     "set insert_data_once; import *\r\na\r\n|"},
    {"four blocks, one after the other",
     "REM head\r\nset insert_data_once A;\r\nload A;\r\nimport *;\r\nset insert_data_once B;\r\nload B;\r\n"
     "import *;\r\n\r\nset insert_data_once C;\r\nimport *;\r\nset insert_data_once D;\r\nload D;\r\nimport "
     "*;\r\n",
     5,
     "set insert_data_once A;\r\nload A;\r\n|set insert_data_once B;\r\nload B;\r\n|set insert_data_once "
     "C;\r\n|"
     "set insert_data_once D;\r\nload D;\r\n||"},
    {"lone CR line ends", "REM\rset insert_data_once\ra\rimport *\rset insert_data_once\rb\rimport *\r", 2,
     "set insert_data_once\r\na\r\n|set insert_data_once\r\nb\r\n|"},
    {"LF line ends", "set insert_data_once\na\n\nb\nimport *\n", 1,
     "set insert_data_once\r\na\r\n\r\nb\r\n|"},
    {"every kind of line end in one block", "set insert_data_once\r\na\rb\nc\r\n\r\rd\n\re\r\nimport *\r\n",
     1, "set insert_data_once\r\na\r\nb\r\nc\r\n\r\n\r\nd\r\n\r\ne\r\n|"},
    {"LF CR is two line ends", "set insert_data_once\n\ra\nimport *", 1,
     "set insert_data_once\r\n\r\na\r\n|"},
    {"bytes of every kind inside a line",
     std::string("set insert_data_once\r\n\t\x01\0\x7f\xff;\r\nimport *\r\n", 37), 1,
     std::string("set insert_data_once\r\n\t\x01\0\x7f\xff;\r\n|", 31)},
    {"a long line that opens the block",
     "a\r\n" + kLong + "set insert_data_once" + kLong + "\r\nb\r\nimport *\r\n", 1,
     kLong + "set insert_data_once" + kLong + "\r\nb\r\n|"},
    {"a long line inside the block", "set insert_data_once\r\n" + kLong + "\r\n" + kLong + "y\rimport *\r\n",
     1, "set insert_data_once\r\n" + kLong + "\r\n" + kLong + "y\r\n|"},
    {"a long line that ends the block",
     "set insert_data_once\r\na\r\n" + kLong + "import *" + kLong + "\r\nb\r\n", 2,
     "set insert_data_once\r\na\r\n||"},
    {"a long last line is lost", "set insert_data_once\r\na\r\n" + kLong, 1,
     "set insert_data_once\r\na\r\n|"},
    {"a long opening line that is the last", "a\r\n" + kLong + "set insert_data_once" + kLong + "\r\n", 1,
     "|"},
    {"long lines passed over",
     kLong + "\r\n" + kLong + "\n" + kLong + "\rset insert_data_once\r\na\r\nimport *", 1,
     "set insert_data_once\r\na\r\n|"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CopyCase; without it a failure would print the row in a far less readable form.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyImportBlock : public ::testing::TestWithParam<CopyCase> {};

// The same blocks, line for line with CR LF, whatever the block size the
// script is read through.
TEST_P(CopyImportBlock, CopiesTheSameLinesThroughEveryBlockSize) {
    const CopyCase& c = GetParam();
    for (const std::size_t size : BlockSizes()) {
        EXPECT_EQ(CopyAll(c.script, size, c.blocks), c.copied) << "block of " << size << " bytes";
    }
}

// A failed read ends the copy as a failure at whatever read it happens, never
// as the end of the script: each read a whole copy makes is failed in turn.
TEST_P(CopyImportBlock, NoFailedReadIsTakenAsTheEnd) {
    const CopyCase& c = GetParam();
    for (const std::size_t size :
         {InputScriptReader::kSmallestBlock, std::size_t{45}, InputScriptBlock::kSize}) {
        StringInput whole(c.script);
        // This run has no failing read and serves only to count: if it takes 4 reads, the loop
        // below fails numbers 0 to 3.
        CopyAll(whole, size, c.blocks);
        for (int failing = 0; failing < whole.readsDone(); ++failing) {
            StringInput in(c.script, failing);
            const std::string copied = CopyAll(in, size, c.blocks);
            // Blocks copied before the failure may rightly stand in front, so the test asks for a
            // "!" anywhere and not for an exact text.
            EXPECT_NE(copied.find('!'), std::string::npos)
                << "block of " << size << " bytes, read " << failing << " failed: " << copied;
        }
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "empty script" becomes
// empty_script. Names must still differ after that, or the suite is refused.
INSTANTIATE_TEST_SUITE_P(Table, CopyImportBlock, ::testing::ValuesIn(kCopyCases), [](const auto& info) {
    std::string name;
    // The cast below matters where char is signed: isalnum is undefined for negative values other
    // than EOF.
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// A failure is kept: later blocks fail at once, with the system's error.
TEST(InputScriptReader, AFailureStaysWithTheSystemsError) {
    StringInput in("set insert_data_once\r\na\r\nimport *\r\n", 0);
    std::vector<char> block(InputScriptReader::kSmallestBlock);
    InputScriptReader reader(in, block);
    StringSink out;
    EXPECT_FALSE(reader.CopyImportBlock(out));
    EXPECT_FALSE(reader.CopyImportBlock(out));
    EXPECT_EQ(reader.error().number, EIO);
    // This is the C library's wording for EIO, so it depends on the platform the test runs on.
    EXPECT_EQ(reader.error().text, "Input/output error");
    EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace schemagen
