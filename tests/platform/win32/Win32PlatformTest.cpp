// The Win32 half of the platform layer against the system itself (Wine in
// the build): the registry, short paths, the hidden start, the staged file
// with its access list, the code page, the environment and the settings
// file's place.

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/platform/LocalClock.h"
#include "setup/platform/Process.h"
#include "setup/platform/ProgramSettingsFile.h"
#include "setup/platform/Registry.h"
#include "setup/platform/ShortPath.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/SystemCodePage.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/platform/win32/CodePageText.h"
#include "tests/support/ScratchFiles.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// A key of the test's own below HKEY_CURRENT_USER, removed with the test.
class RegistryKeyOfTheTest {
public:
    RegistryKeyOfTheTest()
        : subKey_(L"Software\\Zentrik\\SchemagenTest-" + std::to_wstring(::GetCurrentProcessId())) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key_,
                          nullptr);
    }
    ~RegistryKeyOfTheTest() {
        ::RegCloseKey(key_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subKey_.c_str());
    }
    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size) const {
        ASSERT_EQ(::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    std::string SubKey() const { return std::string(subKey_.begin(), subKey_.end()); }

private:
    std::wstring subKey_;
    HKEY key_ = nullptr;
};

TEST(SystemRegistry, ReadsPlainStringsAndCountsEveryOtherTypeAsAbsent) {
    const RegistryKeyOfTheTest key;
    const std::wstring oracle = L"ORACLE";
    key.Set(L"DBType", REG_SZ, oracle.c_str(), static_cast<DWORD>((oracle.size() + 1) * sizeof(wchar_t)));
    const std::wstring name = L"H\u00C9 DB";  // not ASCII: read as UTF-8
    key.Set(L"DBName", REG_SZ, name.c_str(), static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    // Stored without its NUL, and one with a NUL inside: the text up to the first NUL.
    const wchar_t cut[] = {L'A', L'B', L'\0', L'C'};
    key.Set(L"Cut", REG_SZ, cut, sizeof cut);
    key.Set(L"Bare", REG_SZ, L"XY", 2 * sizeof(wchar_t));
    key.Set(L"Expandable", REG_EXPAND_SZ, oracle.c_str(),
            static_cast<DWORD>((oracle.size() + 1) * sizeof(wchar_t)));
    const DWORD number = 7;
    key.Set(L"Number", REG_DWORD, &number, sizeof number);

    const std::unique_ptr<Registry> registry = OpenSystemRegistry(ProcessEnvironment());
    const std::unique_ptr<RegistryKey> opened = registry->OpenCurrentUserKey(key.SubKey());
    ASSERT_NE(opened, nullptr);
    std::string text = "untouched";
    EXPECT_TRUE(ReadRegString(*opened, "dbtype", text)) << "names match without regard to case";
    EXPECT_EQ(text, "ORACLE");
    EXPECT_TRUE(ReadRegString(*opened, "DBName", text));
    EXPECT_EQ(text, "H\xC3\x89 DB");
    EXPECT_TRUE(ReadRegString(*opened, "Cut", text));
    EXPECT_EQ(text, "AB");
    EXPECT_TRUE(ReadRegString(*opened, "Bare", text));
    EXPECT_EQ(text, "XY");
    text = "untouched";
    for (const char* other : {"Expandable", "Number", "Missing"}) {
        EXPECT_FALSE(ReadRegString(*opened, other, text)) << other;
        EXPECT_EQ(text, "untouched") << other;
    }
    EXPECT_EQ(registry->OpenCurrentUserKey(key.SubKey() + "\\None"), nullptr);
}

TEST(ShortPath, IsTheSystemsShortFormWithoutBlanksOrErrorFiftyThree) {
    TempDir dir;
    const fs::path spaced = dir.path() / "long folder name" / "setup file.inf";
    testing::WriteFile(spaced, "");
    const ShortPathResult result = GetShortPath(Utf8FromPath(spaced));
    ASSERT_TRUE(result.ok()) << result.errorText;
    EXPECT_EQ(result.path.find(' '), std::string::npos) << result.path;
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(result.path), spaced)) << result.path;

    const ShortPathResult missing = GetShortPath(Utf8FromPath(dir.path() / "no such folder" / "x"));
    EXPECT_EQ(missing.errorNumber, 53);
    EXPECT_EQ(missing.errorText, "File not found");
}

// A probe program stands in for the merge program: started hidden, its
// arguments and variables as given, not waited for.
TEST(StartDetached, StartsTheProgramHiddenWithItsArgumentsAndVariablesWithoutWaiting) {
    TempDir dir;
    const fs::path out = dir.path() / "folder with blanks" / "started.txt";
    fs::create_directories(out.parent_path());
    DetachedStart started = StartDetached({START_PROBE_PATH,
                                           {Utf8FromPath(out), "/RegisterOnly", "two  words", "", "a\\\"b\\"},
                                           {{"PROBE_VALUE", "caf\xC3\xA9 = 1"}}});
    ASSERT_FALSE(started.error) << started.error->text;
    ASSERT_TRUE(started.process.Started());
    ASSERT_TRUE(started.process.WaitForExit(std::chrono::seconds(30)));
    std::wstring written;
    {
        std::FILE* in = ::_wfopen(out.c_str(), L"r, ccs=UTF-8");
        ASSERT_NE(in, nullptr);
        wchar_t line[512];
        while (std::fgetws(line, 512, in) != nullptr) written += line;
        std::fclose(in);
    }
    EXPECT_EQ(written,
              L"argument=/RegisterOnly\nargument=two  words\nargument=\nargument=a\\\"b\\\n"
              L"PROBE_VALUE=caf\u00E9 = 1\nwindow=hidden\n");

    const DetachedStart missing =
        StartDetached({Utf8FromPath(dir.path() / "none.exe"), {"/RegisterOnly"}, {}});
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->text.find("Cannot start "), 0u) << missing.error->text;
    EXPECT_FALSE(missing.process.Started());
}

// The access list of the file: its entries, and whether it inherits any.
struct AccessList {
    std::vector<std::string> trustees;  // the SIDs its entries allow, as text
    bool inheritsNone = false;
};

AccessList AccessListOf(const fs::path& path) {
    AccessList list;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return list;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.inheritsNone = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        LPWSTR text = nullptr;
        if (::ConvertSidToStringSidW(&allowed->SidStart, &text)) {
            list.trustees.push_back(Utf8FromPath(fs::path(text)));
            ::LocalFree(text);
        }
    }
    ::LocalFree(descriptor);
    return list;
}

bool RunsUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string ThisUsersSid() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    LPWSTR text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text);
    const std::string sid = Utf8FromPath(fs::path(text));
    ::LocalFree(text);
    return sid;
}

TEST(StagedFileOnWindows, ReplacesThePreviousFileWholeAndGivesASecretToItsOwnerAlone) {
    TempDir dir;
    const fs::path target = dir.path() / "HRDMOORA.LWS";
    testing::WriteFile(target, "the previous script\r\n");
    StagedFile file;
    ASSERT_TRUE(file.Create(Utf8FromPath(target), StagedFileMode::OwnerOnly)) << file.error().text;
    std::ostream(&file.buffer()) << "the new script\r\n";
    EXPECT_EQ(ReadFile(target), "the previous script\r\n") << "untouched until the commit";
    EXPECT_EQ(testing::Listing(dir.path()).size(), 2u) << "the new one beside it";
    ASSERT_TRUE(file.Commit()) << file.error().text;
    EXPECT_EQ(ReadFile(target), "the new script\r\n");
    EXPECT_EQ(testing::Listing(dir.path()), std::vector<std::string>{"HRDMOORA.LWS"});

    // Only the user: no entry for everyone, the users or the signed-in users.
    // Wine keeps no access lists of its own: it turns the list into a POSIX
    // mode (0750 here, the owner's group kept) and shows one made of that
    // mode, so that the inheritance and "the user alone" are checked on
    // Windows only.
    const AccessList list = AccessListOf(target);
    const std::string user = ThisUsersSid();
    EXPECT_NE(std::find(list.trustees.begin(), list.trustees.end(), user), list.trustees.end());
    for (const char* others : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"})
        EXPECT_EQ(std::find(list.trustees.begin(), list.trustees.end(), others), list.trustees.end())
            << others;
    if (!RunsUnderWine()) {
        EXPECT_TRUE(list.inheritsNone) << "none of the folder's entries";
        EXPECT_EQ(list.trustees, std::vector<std::string>{user});
    }
    // A file of the default mode is as open as the folder makes it: under
    // Wine, readable by everyone, which tells the owner-only list took effect.
    if (RunsUnderWine()) {
        StagedFile open;
        ASSERT_TRUE(open.Create(Utf8FromPath(dir.path() / "datfiles.txt"), StagedFileMode::Default));
        ASSERT_TRUE(open.Commit());
        const AccessList openList = AccessListOf(dir.path() / "datfiles.txt");
        EXPECT_NE(std::find(openList.trustees.begin(), openList.trustees.end(), "S-1-1-0"),
                  openList.trustees.end());
    }
}

TEST(StagedFileOnWindows, AnAbandonedFileGoesAndARefusedTargetStays) {
    TempDir dir;
    const fs::path target = dir.path() / "datfiles.txt";
    {
        StagedFile file;
        ASSERT_TRUE(file.Create(Utf8FromPath(target), StagedFileMode::Default));
        std::ostream(&file.buffer()) << "never committed";
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));

    fs::create_directory(dir.path() / "folder.LWS");
    testing::WriteFile(dir.path() / "protected.LWS", "kept");
    ASSERT_TRUE(::SetFileAttributesW((dir.path() / "protected.LWS").c_str(), FILE_ATTRIBUTE_READONLY));
    StagedFile refused;
    EXPECT_FALSE(refused.Create(Utf8FromPath(dir.path() / "folder.LWS"), StagedFileMode::Default));
    EXPECT_EQ(refused.error().text, "Is a directory");
    EXPECT_FALSE(refused.Create(Utf8FromPath(dir.path() / "protected.LWS"), StagedFileMode::Default));
    EXPECT_EQ(refused.error().text, "Permission denied");
    ::SetFileAttributesW((dir.path() / "protected.LWS").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(dir.path() / "protected.LWS"), "kept");
    EXPECT_EQ(testing::Listing(dir.path()), (std::vector<std::string>{"folder.LWS", "protected.LWS"}));
}

// Code page 1252 is Wine's for an English locale, and Windows' in the West.
TEST(SystemCodePage, GivesTheCodePagesBytesAndNothingForACharacterItLacks) {
    ASSERT_EQ(::GetACP(), 1252U);
    EXPECT_EQ(InSystemCodePage("plain ASCII"), "plain ASCII");
    EXPECT_EQ(InSystemCodePage("Jos\xC3\xA9 \xE2\x82\xAC"), "Jos\xE9 \x80");  // é and the euro sign
    EXPECT_EQ(InSystemCodePage("\xCE\xA9"), std::nullopt);                    // Greek omega
    // No best fit: a look-alike (A with a bar, to A) is no answer either.
    EXPECT_EQ(InSystemCodePage("\xC4\x80"), std::nullopt);
    EXPECT_EQ(SystemCodePageText("\xCE\xA9"), "\xCE\xA9") << "kept as it is when it cannot be held";
}

// The ANSI code page of another system: a double-byte one holds its own
// characters as byte pairs and refuses the rest; UTF-8, which Windows can
// have as its ANSI code page, holds every character. (Wine accepts the
// no-best-fit check for UTF-8 that Windows refuses, so there only Windows
// shows a refusal of every text.)
TEST(SystemCodePage, OfAnotherSystemIsItsDoubleBytePairsOrUtf8Whole) {
    EXPECT_EQ(win32::InCodePage("\xE6\x97\xA5\xE6\x9C\xAC", 932), "\x93\xFA\x96\x7B");  // two kanji
    EXPECT_EQ(win32::InCodePage("Jos\xC3\xA9", 932), std::nullopt);
    EXPECT_EQ(win32::InCodePage("Jos\xC3\xA9 \xCE\xA9", CP_UTF8), "Jos\xC3\xA9 \xCE\xA9");
    EXPECT_EQ(win32::InCodePage("", CP_UTF8), "");
}

TEST(ProcessEnvironmentOnWindows, ReadsVariablesAsUtf8AndTellsUnsetFromEmpty) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"SCHEMAGEN_TEST_VALUE", L"caf\u00E9"));
    const ProcessEnvironment env;
    EXPECT_EQ(env.Get("SCHEMAGEN_TEST_VALUE"), "caf\xC3\xA9");
    EXPECT_EQ(env.Get("schemagen_test_value"), "caf\xC3\xA9") << "names ignore case on Windows";
    ::SetEnvironmentVariableW(L"SCHEMAGEN_TEST_VALUE", nullptr);
    EXPECT_EQ(env.Get("SCHEMAGEN_TEST_VALUE"), std::nullopt);
}

TEST(ProgramSettingsPathOnWindows, IsTheExplicitFileElseOneInTheApplicationDataFolder) {
    EXPECT_EQ(
        ProgramSettingsPath(MapEnvironment({{"SCHEMAGEN_CONFIG", "d:\\my.ini"}, {"APPDATA", "c:\\ad"}})),
        fs::path("d:\\my.ini"));
    MapEnvironment appData;
    appData.Set("APPDATA", "c:\\ad");
    EXPECT_EQ(ProgramSettingsPath(appData), fs::path("c:\\ad\\Zentrik\\schemagen.ini"));
    // Without the variable, the folder the system knows for the user.
    const fs::path known = ProgramSettingsPath(MapEnvironment());
    EXPECT_EQ(known.filename(), "schemagen.ini");
    EXPECT_EQ(known.parent_path().filename(), "Zentrik");
}

TEST(LocalDateTimeTextOnWindows, IsTheRegionalShortDateAndTime) {
    const std::string text = LocalDateTimeText(std::time_t{0} + 86400 * 365);
    EXPECT_NE(text.find("1971"), std::string::npos) << text;
    EXPECT_NE(text.find(' '), std::string::npos) << text;
}

}  // namespace
}  // namespace schemagen
