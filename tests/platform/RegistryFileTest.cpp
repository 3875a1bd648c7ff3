/*
 * Parses registry texts in two forms, the regedit export and Wine's own file, and checks which
 * keys and values can be found afterwards. Bytes go through RegistryHive::Parse, which gives a
 * hive or nothing, and Find then looks a key up by its path below the current user. The two sample
 * texts share DBType, DBName and an expandable Path, so one set of expectations serves both.
 * Damage has two sizes: an unknown header refuses the whole text, a bad line only the key it
 * stands in. The last tests go through real files, by LoadRegistryHive and RegistryFile.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <random>
#include <string>

#include "setup/platform/RegistryFile.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

// Relative to the current user, without HKEY_CURRENT_USER in front; the export names that root in
// its key line, the Wine text in its comment line.
constexpr const char* kKey = "Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS";

// The Blob line ends in a backslash and goes on in the next one, with two values behind it to show
// whether the parser finds its way back. The header takes 36 characters, a number the REGEDIT4
// case below relies on.
const char* const kExportFile =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\r\n"
    "\"DBType\"=\"INFORMIX\"\r\n"
    "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
    "\"Count\"=dword:00000002\r\n"
    "\"Blob\"=hex:01,02,03,\\\r\n"
    "  04,05\r\n"
    "@=\"default\"\r\n"
    "\"DBName\"=\"C:\\\\db\\\\\\\"x\\\"\"\r\n";

// Key names double their backslashes here and a number follows the closing bracket. The line with
// User in it says whose keys these are, and another test swaps it for Machine.
const char* const kWineFile =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Zentrik\\\\Framekit\\\\Release7\\\\ZTTOOLS] 1700000000\n"
    "#time=1d9a0b0c0d0e0f0\n"
    "\"DBType\"=\"INFORMIX\"\n"
    "\"Path\"=str(2):\"%TEMP%\"\n"
    "\"DBName\"=\"C:\\\\db\\\\\\\"x\\\"\"\n"
    "\"Accent\"=\"caf\\x00e9 \\xd83d\\xde00\\tend\"\n"
    "\"Cut\"=\"ab\\0cd\"\n";

// Right for ASCII only: each character becomes its low byte and a zero byte behind the mark FF FE,
// so "AB" gives FF FE 41 00 42 00.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The plain string a key holds for a name, or "<absent>".
std::string StringOf(const RegistryHive& hive, std::string_view name, const char* key = kKey) {
    const RegistryHive::Key* found = hive.Find(key);
    if (!found) return "<no key>";
    // The map is searched as it is, so callers pass value names in lower case, the form in which
    // the parser keeps them. The empty name stands for the key's default value, written @ in an
    // export.
    const auto it = found->values.find(std::string(name));
    if (it == found->values.end() || it->second.type != RegistryValueType::String) return "<absent>";
    return it->second.data;
}

TEST(RegistryHive, ReadsBothFormatsWithTheirEscapes) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The third row cuts the 36 characters of the long header off and puts REGEDIT4 in their
    // place; a longer or shorter header in kExportFile would need another number here.
    const Case cases[] = {
        {"export, UTF-16", Utf16Le(kExportFile)},
        {"export, 8-bit", kExportFile},
        {"export 4", std::string("REGEDIT4") + std::string(kExportFile).substr(36)},
        {"wine", kWineFile},
    };
    for (const Case& c : cases) {
        const std::optional<RegistryHive> hive = RegistryHive::Parse(c.bytes);
        ASSERT_TRUE(hive) << c.what;
        EXPECT_EQ(StringOf(*hive, "dbtype"), "INFORMIX") << c.what;
        // Two layers of escapes lie over this value. The file's text C:\\db\\\"x\" stands for
        // C:\db\"x", and the C++ literal escapes it once more.
        EXPECT_EQ(StringOf(*hive, "dbname"), "C:\\db\\\"x\"") << c.what;
        // Expandable strings are not plain strings.
        EXPECT_EQ(StringOf(*hive, "path"), "<absent>") << c.what;
    }
}

TEST(RegistryHive, ReadsTheOtherTypesAsOtherAndGoesOnBehindContinuedHex) {
    const std::optional<RegistryHive> hive = RegistryHive::Parse(kExportFile);
    ASSERT_TRUE(hive);
    const RegistryHive::Key* key = hive->Find(kKey);
    ASSERT_NE(key, nullptr);
    for (const char* name : {"count", "blob", "path"}) {
        // Stops the test on a missing name, since at() in the next line would throw.
        ASSERT_EQ(key->values.count(name), 1u) << name;
        EXPECT_EQ(key->values.at(name).type, RegistryValueType::Other) << name;
    }
    EXPECT_EQ(StringOf(*hive, ""), "default");
    // DBType, Path, Count, Blob, the default value and DBName make six; a continued line taken for
    // a value of its own, or values lost behind it, would change the number.
    EXPECT_EQ(key->values.size(), 6u);
}

TEST(RegistryHive, DecodesWinesCharacterEscapes) {
    const std::optional<RegistryHive> hive = RegistryHive::Parse(kWineFile);
    ASSERT_TRUE(hive);
    // The escape 00e9 becomes the two UTF-8 bytes C3 A9. The next two escapes are the halves of a
    // surrogate pair and must be joined first: D83D and DE00 give U+1F600, which is the four bytes
    // F0 9F 98 80.
    EXPECT_EQ(StringOf(*hive, "accent"), "caf\xC3\xA9 \xF0\x9F\x98\x80\tend");
    // The length is given because the literal alone would end at its NUL and leave "ab".
    EXPECT_EQ(StringOf(*hive, "cut"), std::string("ab\0cd", 5));
}

TEST(RegistryHive, MatchesKeysWithoutRegardToCaseAndKnowsTheFoldersAbove) {
    const std::optional<RegistryHive> hive = RegistryHive::Parse(
        "REGEDIT4\n[hkey_current_user\\SOFTWARE\\zentrik\\FRAMEKIT\\release7\\zttools]\n\"DbType\"="
        "\"ORACLE\"\n");
    ASSERT_TRUE(hive);
    EXPECT_EQ(StringOf(*hive, "dbtype"), "ORACLE");
    // The text has a line only for the deepest key, yet the keys above it can be found.
    // Backslashes around a path do not matter, but a name has to match whole: Frame does not find
    // Framekit.
    EXPECT_NE(hive->Find("Software\\Zentrik"), nullptr);
    EXPECT_NE(hive->Find("\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS\\"), nullptr);
    EXPECT_EQ(hive->Find("Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS\\More"), nullptr);
    EXPECT_EQ(hive->Find("Software\\Zentrik\\Frame"), nullptr);
}

// Both texts are well formed, so parsing succeeds; the keys of the machine are just not taken in.
TEST(RegistryHive, TakesOnlyTheCurrentUsersKeys) {
    const std::optional<RegistryHive> machine = RegistryHive::Parse(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n\"DBType\"="
        "\"ORACLE\"\n");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->Find(kKey), nullptr);

    std::string systemReg = kWineFile;
    const std::string user = "\\\\User\\\\S-1-5-21-0-0-0-1000";
    // The text to replace must occur in kWineFile exactly so, since replace throws when find gives
    // npos.
    systemReg.replace(systemReg.find(user), user.size(), "\\\\Machine");
    const std::optional<RegistryHive> wineMachine = RegistryHive::Parse(systemReg);
    ASSERT_TRUE(wineMachine);
    EXPECT_EQ(wineMachine->Find(kKey), nullptr);
}

// A key line met a second time goes on with the same key and a repeated name takes the later data.
// "DBName"=- deletes one value, a minus behind the bracket a whole key.
TEST(RegistryHive, LaterLinesAddToAndDeleteFromEarlierOnes) {
    const std::optional<RegistryHive> hive = RegistryHive::Parse(
        "REGEDIT4\n"
        "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n"
        "\"DBType\"=\"ORACLE\"\n\"DBName\"=\"old\"\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n\"DBName\"=\"elsewhere\"\n"
        "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n"
        "\"DBType\"=\"SYBASE\"\n\"DBName\"=-\n"
        "[-HKEY_CURRENT_USER\\Software\\Other]\n");
    ASSERT_TRUE(hive);
    EXPECT_EQ(StringOf(*hive, "dbtype"), "SYBASE");
    EXPECT_EQ(StringOf(*hive, "dbname"), "<absent>");
    EXPECT_EQ(hive->Find("Software\\Other"), nullptr);
}

TEST(RegistryHive, ABrokenKeyOpensNotButTheOthersDo) {
    const char* const good = "[HKEY_CURRENT_USER\\Software\\Good]\n\"DBType\"=\"ORACLE\"\n";
    const char* const brokenBodies[] = {
        "\"DBType\"=\"INFOR\n",                // unterminated string
        "\"DBType\"=\"INFORMIX\" trailing\n",  // text behind the string
        "\"DBType=\"INFORMIX\"\n",             // name runs into the data
        "\"DBType\" \"INFORMIX\"\n",           // no equals sign
        "DBType=INFORMIX\n",                   // not a value line
        "\"DBName\"=\"C:\\\\db\\\"\n",         // escaped closing quote
    };
    for (const char* body : brokenBodies) {
        const std::string text = std::string("REGEDIT4\n") + good +
                                 "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n" +
                                 body;
        const std::optional<RegistryHive> hive = RegistryHive::Parse(text);
        ASSERT_TRUE(hive) << body;
        EXPECT_EQ(hive->Find(kKey), nullptr) << body;
        EXPECT_EQ(StringOf(*hive, "dbtype", "Software\\Good"), "ORACLE") << body;
    }
}

TEST(RegistryHive, RefusesTextsOfNoKnownFormat) {
    // The rows with NUL bytes or a lone byte order mark pass a length, as a literal with a NUL in
    // front would otherwise make an empty string.
    for (const std::string& text : {std::string(), std::string("\n\n"), std::string("REGEDIT5\n[x]\n"),
                                    std::string("[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n"),
                                    std::string("\xFF\xFE", 2), std::string("\0\0\0", 3)}) {
        EXPECT_FALSE(RegistryHive::Parse(text)) << text;
    }
}

// Expects no particular result: Parse may refuse or accept a damaged text, as long as it comes
// back, and Find then walks whatever was built.
TEST(RegistryHive, SurvivesEveryTruncationAndRandomDamage) {
    for (const std::string& sample :
         {std::string(kExportFile), std::string(kWineFile), Utf16Le(kExportFile)}) {
        for (std::size_t n = 0; n <= sample.size(); ++n) {
            if (auto hive = RegistryHive::Parse(sample.substr(0, n))) (void)hive->Find(kKey);
        }
        // A fixed seed, and the remainder in place of a library distribution, give the same damage
        // on each run and each standard library, so a failure can be repeated.
        std::mt19937 random(7);
        for (int round = 0; round < 500; ++round) {
            std::string damaged = sample;
            for (int k = 0; k < 4; ++k) {
                damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
            }
            if (auto hive = RegistryHive::Parse(damaged)) (void)hive->Find(kKey);
        }
    }
    std::mt19937 random(11);
    // Mostly characters that mean something to the parser, put behind a valid header; pure noise
    // would be refused at its first line and test little.
    constexpr std::string_view alphabet = "[]\"\\=@-\n\r x:h,\x01\xFF";
    for (const char* header : {"REGEDIT4\n", "WINE REGISTRY Version 2\n"}) {
        for (int round = 0; round < 500; ++round) {
            std::string text = header;
            const std::size_t size = random() % 300;
            for (std::size_t k = 0; k < size; ++k) text += alphabet[random() % alphabet.size()];
            if (auto hive = RegistryHive::Parse(text)) (void)hive->Find(kKey);
        }
    }
}

// A refused read leaves the target as it was, so a caller can put its default there first. The
// hive keeps all five bytes of Cut, and the read hands over the two before the NUL. Names match in
// any case here.
TEST(ReadRegString, StoresPlainStringsUpToTheirFirstNulOnly) {
    testing::TempDir dir;
    const RegistryFile registry(dir.Write("user.reg", kWineFile));
    const std::unique_ptr<RegistryKey> key = registry.OpenCurrentUserKey(kKey);
    ASSERT_NE(key, nullptr);

    std::string target = "untouched";
    EXPECT_FALSE(ReadRegString(*key, "Path", target));
    EXPECT_FALSE(ReadRegString(*key, "Missing", target));
    EXPECT_EQ(target, "untouched");
    EXPECT_TRUE(ReadRegString(*key, "CUT", target));
    EXPECT_EQ(target, "ab");
    EXPECT_TRUE(ReadRegString(*key, "dbtype", target));
    EXPECT_EQ(target, "INFORMIX");
}

TEST(LoadRegistryHive, OpensNothingFromFilesItCannotRead) {
    testing::TempDir dir;
    EXPECT_FALSE(LoadRegistryHive(dir.path() / "missing.reg"));
    EXPECT_FALSE(LoadRegistryHive(""));
    EXPECT_FALSE(LoadRegistryHive(dir.path()));

#ifndef _WIN32
    // A FIFO would block a plain open; it must be refused at once.
    const std::filesystem::path fifo = dir.path() / "fifo.reg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadRegistryHive(fifo));
#endif

    // Sparse, so the test stays small on disk.
    const std::filesystem::path huge = dir.Write("huge.reg", "REGEDIT4\n");
    // One byte over the limit, behind a valid header, so that the size is what gets the file
    // refused.
    std::filesystem::resize_file(huge, kMaxRegistryFileSize + 1);
    EXPECT_FALSE(LoadRegistryHive(huge));

    // The counterpart to the refusals: the same loader takes a good file.
    EXPECT_TRUE(LoadRegistryHive(dir.Write("ok.reg", kExportFile)));
    EXPECT_EQ(RegistryFile(dir.path() / "missing.reg").OpenCurrentUserKey(kKey), nullptr);
}

TEST(RegistryFilePath, PrefersTheNamedFileThenTheWinePrefixThenHome) {
    MapEnvironment env;
    EXPECT_EQ(RegistryFilePath(env), "");
    env.Set("HOME", "/home/dba");
    EXPECT_EQ(RegistryFilePath(env), "/home/dba/.wine/user.reg");
    env.Set("WINEPREFIX", "/opt/wine");
    EXPECT_EQ(RegistryFilePath(env), "/opt/wine/user.reg");
    env.Set("SCHEMAGEN_REGISTRY", "/etc/zt.reg");
    EXPECT_EQ(RegistryFilePath(env), "/etc/zt.reg");
    // A variable that is set but empty counts as not set, and the Wine prefix, still in the
    // environment, serves again.
    env.Set("SCHEMAGEN_REGISTRY", "");
    EXPECT_EQ(RegistryFilePath(env), "/opt/wine/user.reg");
}

}  // namespace
}  // namespace schemagen
