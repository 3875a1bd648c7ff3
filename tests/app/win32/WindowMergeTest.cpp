// schemagen.exe's window under Windows (Wine in the build), with a merge
// through ztdfm.exe on a copy of the sample CD: the program runs as a person
// starts it, and the test works its window from outside with the window
// messages a person's clicks and keys send, then reads what the window and
// its message boxes show. The merge program is registered by the run's own
// /RegisterOnly, started by the system as the automation server, and clicks
// the window's hidden btnDAT through the handle it was given.

#include <windows.h>

#include <tlhelp32.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/SchemagenRun.h"
#include "tests/app/ScriptTexts.h"
#include "tests/app/win32/WindowsCdFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::ProgramResult;
using testing::ReadFile;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return text;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

// Polls until the condition holds or the time is up; whether it held.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        ::Sleep(50);
    }
    return true;
}

// The visible top-level windows of a process, of a window class.
std::vector<HWND> TopWindows(DWORD process, const wchar_t* windowClass) {
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        std::vector<HWND> found;
    } search{process, windowClass, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (::IsWindowVisible(window) && (s.process == 0 || ProcessOf(window) == s.process) &&
                ClassOf(window) == s.windowClass) {
                s.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box as the person sees it.
struct Box {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<int> buttons;  // IDOK, IDYES, IDNO, ... that it has
    int defaultButton = 0;
};

std::optional<Box> MessageBoxOf(DWORD process) {
    for (HWND window : TopWindows(process, L"#32770")) {
        Box box{window, TextOf(window), TextOf(::GetDlgItem(window, 0xFFFF)), {}, 0};
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            if (HWND button = ::GetDlgItem(window, id); button && ::IsWindowVisible(button))
                box.buttons.push_back(id);
        }
        // The default button is the one drawn as the default.
        for (int id : box.buttons) {
            if ((::GetWindowLongW(::GetDlgItem(window, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                box.defaultButton = id;
        }
        return box;
    }
    return std::nullopt;
}

// A control of the main window, by its kind and caption, hidden or shown.
HWND ControlOf(HWND main, const wchar_t* windowClass, const std::wstring& caption) {
    struct Search {
        const wchar_t* windowClass;
        const std::wstring& caption;
        HWND found = nullptr;
    } search{windowClass, caption};
    ::EnumChildWindows(
        main,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (::lstrcmpiW(ClassOf(window).c_str(), s.windowClass) == 0 && TextOf(window) == s.caption) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The main window's list of applications: the leftmost list box.
HWND ApplicationsList(HWND main) {
    HWND leftmost = nullptr;
    LONG left = LONG_MAX;
    struct Search {
        HWND* leftmost;
        LONG* left;
    } search{&leftmost, &left};
    ::EnumChildWindows(
        main,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            RECT r;
            if (::lstrcmpiW(ClassOf(window).c_str(), L"LISTBOX") == 0 && ::GetWindowRect(window, &r) &&
                r.left < *s.left) {
                *s.left = r.left;
                *s.leftmost = window;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return leftmost;
}

// A press of the pointer's button on the list's row of an item, and its release.
void ClickItem(HWND list, const std::wstring& item) {
    const auto index = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(item.c_str()));
    ASSERT_NE(index, LB_ERR) << "no item " << ::testing::PrintToString(item);
    const auto top = ::SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const auto height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    const LPARAM at = MAKELPARAM(4, (index - top) * height + height / 2);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(list, WM_LBUTTONUP, 0, at);
}

// The processes that run a program, by its full path.
std::vector<DWORD> ProcessesOf(const fs::path& program) {
    std::vector<DWORD> found;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t image[MAX_PATH];
        DWORD size = MAX_PATH;
        if (::QueryFullProcessImageNameW(process, 0, image, &size) &&
            ::lstrcmpiW(image, program.wstring().c_str()) == 0) {
            found.push_back(entry.th32ProcessID);
        }
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return found;
}

void Terminate(DWORD id) {
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
        ::TerminateProcess(process, 99);
        ::CloseHandle(process);
    }
}

void Click(HWND button) {
    ::PostMessageW(button, BM_CLICK, 0, 0);
}

// The window of the schemagen.exe the fixture started, worked from outside.
class WindowMerge : public ::testing::Test, public testing::WindowsCdFixture {
protected:
    void SetUp() override {
        ForgetMergeClass();
        ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"ORACLE"}}}));
        PlaceMergeProgram();
        // The window needs the display the tests run with; the run's
        // environment takes nothing else from the test's.
        char display[256] = "";
        if (::GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0) env["DISPLAY"] = display;
    }
    void TearDown() override {
        // A window the test could not close is ended, and with it a merge
        // program left without its client (Wine does not end it), which holds
        // the run's output open; a window never found ends by the run's hang
        // limit.
        if (program_.joinable()) {
            if (process_ != 0 && !ended_) Terminate(process_);
            for (DWORD id : ProcessesOf(MergeProgram())) Terminate(id);
            program_.join();
        }
        ForgetMergeClass();
    }

    // Starts schemagen.exe "<cd>\setup\setup.inf" /S, as the CD's
    // installation program does, and waits for its main window.
    void StartWindow() {
        const std::vector<std::string> arguments{(Cd() / "setup" / "setup.inf").string(), "/S"};
        program_ = std::thread([this, arguments] {
            run_ = testing::RunSchemagen(arguments, env, "", 90s);
            ended_ = true;
        });
        ASSERT_TRUE(Within(20s, [&] {
            for (HWND window : TopWindows(0, kMainWindowClass)) {
                if (TextOf(window) == L"Database Setup - Oracle") main_ = window;
            }
            return main_ != nullptr;
        })) << "no main window";
        process_ = ProcessOf(main_);
    }

    // PY-ENG added (which checks Merge DB Files), then Create Scripts.
    void CreateScriptsWithMerge() {
        HWND list = ApplicationsList(main_);
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickItem(list, L"PY-ENG"));
        HWND add = ControlOf(main_, L"BUTTON", L"Add >>");
        HWND create = ControlOf(main_, L"BUTTON", L"Create Scripts");
        ASSERT_TRUE(Within(5s, [&] { return ::IsWindowEnabled(add); }));
        Click(add);
        ASSERT_TRUE(Within(5s, [&] { return ::IsWindowEnabled(create); })) << "nothing was added";
        EXPECT_EQ(::SendMessageW(ControlOf(main_, L"BUTTON", L"Merge DB Files"), BM_GETCHECK, 0, 0),
                  BST_CHECKED);
        Click(create);
    }

    std::optional<Box> BoxNow() const { return MessageBoxOf(process_); }
    std::optional<Box> AwaitBox(std::chrono::milliseconds limit) const {
        std::optional<Box> box;
        Within(limit, [&] { return (box = BoxNow()).has_value(); });
        return box;
    }
    bool AwaitEnd(std::chrono::milliseconds limit) const {
        return Within(limit, [&] { return ended_.load(); });
    }

    fs::path Script() const { return Cd() / "scripts" / "HRDMOORA.LWS"; }
    fs::path MergedDemo() const { return Cd() / "data" / "HRENGD.DB"; }
    fs::path MergedSystem() const { return Cd() / "data" / "HRENGS.DB"; }

    static constexpr const wchar_t* kMainWindowClass = L"SchemagenForm";

    HWND main_ = nullptr;
    DWORD process_ = 0;
    std::thread program_;
    std::atomic<bool> ended_{false};
    ProgramResult run_;
};

TEST_F(WindowMerge, TheSummaryComesWithTheMergeProgramsClickOnTheHiddenButton) {
    // Long enough that a summary that did not wait for the click would show.
    env["ZTDFM_DELAY_MS"] = "2000";
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    HWND btnDAT = ControlOf(main_, L"BUTTON", L"btnDAT");
    ASSERT_NE(btnDAT, nullptr);
    EXPECT_FALSE(::IsWindowVisible(btnDAT));
    ASSERT_NO_FATAL_FAILURE(CreateScriptsWithMerge());

    // The script is written while the merge runs; the summary waits for
    // the merge program's click, which comes after its merged files.
    bool scriptBeforeSummary = false;
    std::optional<Box> summary;
    ASSERT_TRUE(Within(30s, [&] {
        summary = BoxNow();
        if (!summary) {
            scriptBeforeSummary = scriptBeforeSummary || fs::exists(Script());
            return false;
        }
        return true;
    })) << "no summary";
    EXPECT_TRUE(scriptBeforeSummary);
    EXPECT_TRUE(fs::exists(MergedDemo())) << "the summary came before the merge's end";
    EXPECT_EQ(summary->title, L"Loadwright Scripts Created");
    EXPECT_EQ(summary->text, L"SCHEMAGEN created the following Loadwright script files in " +
                                 fs::path(testing::Upper((Cd() / "scripts").string())).wstring() +
                                 L"\r\n\r\nHRDMOORA.LWS");
    EXPECT_EQ(summary->buttons, std::vector<int>{IDOK});

    // The base product's data comes first, then the application's two files.
    const fs::path data = Cd() / "data";
    EXPECT_EQ(ReadFile(MergedDemo()),
              ReadFile(data / "HRENGD1.DB") + ReadFile(data / "PYENGD1.DB") + ReadFile(data / "PYENGD2.DB"));
    EXPECT_EQ(ReadFile(MergedSystem()),
              ReadFile(data / "HRENGS1.DB") + ReadFile(data / "PYENGS1.DB") + ReadFile(data / "PYENGS2.DB"));
    // The merge program was given the real main window and its real btnDAT.
    const std::string log = ReadFile(Temp() / "dbmerge.log");
    EXPECT_THAT(log, HasSubstr("The merge is complete"));
    EXPECT_THAT(log, HasSubstr("Window handle: " + std::to_string(reinterpret_cast<std::intptr_t>(main_))));
    EXPECT_THAT(log,
                HasSubstr("Completion button: " + std::to_string(reinterpret_cast<std::intptr_t>(btnDAT))));
    EXPECT_THAT(ReadFile(Script()), HasSubstr("hrengd.db"));

    Click(::GetDlgItem(summary->window, IDOK));
    ASSERT_TRUE(Within(5s, [&] { return !BoxNow(); }));
    // The merge is over: closing asks nothing.
    ::PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(AwaitEnd(10s)) << "the window did not close";
    EXPECT_EQ(run_.status, 0) << run_;
    EXPECT_EQ(run_.err, "");
}

// A way the main window is asked to close, as a person asks.
struct Closing {
    const char* name;
    std::function<void(HWND main)> close;
};

void PrintTo(const Closing& c, std::ostream* os) {
    *os << c.name;
}

class WindowCloseDuringMerge : public WindowMerge, public ::testing::WithParamInterface<Closing> {};

// No keeps the window and the merge; asked again, Yes ends the program, and
// the merge program with it.
TEST_P(WindowCloseDuringMerge, AsksWhetherToAbortTheMergeAndStaysOnNo) {
    const Closing& closing = GetParam();
    env["ZTDFM_NEVER_COMPLETE"] = "1";
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    ASSERT_NO_FATAL_FAILURE(CreateScriptsWithMerge());
    // The command ends with the script written; the merge has run but never
    // reports its end, so it stays active.
    ASSERT_TRUE(Within(30s, [&] { return fs::exists(Script()) && fs::exists(MergedDemo()); }));
    ::Sleep(500);
    const std::optional<Box> early = BoxNow();
    ASSERT_FALSE(early) << "a box before the close: " << ::testing::PrintToString(early->text);

    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        closing.close(main_);
        const std::optional<Box> question = AwaitBox(10s);
        ASSERT_TRUE(question) << "no question";
        EXPECT_EQ(question->title, L"Zentrik Database Setup");
        EXPECT_EQ(question->text,
                  L"The Database Merge Process is still Active.\r\nCancelling now will Abort this "
                  L"Process.\r\nAre you sure you want to end this Process?");
        EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(question->defaultButton, IDNO);
        Click(::GetDlgItem(question->window, answer));
        if (answer == IDNO) {
            ASSERT_TRUE(Within(5s, [&] { return !BoxNow(); }));
            ::Sleep(500);
            ASSERT_FALSE(ended_) << "No ended the program";
            EXPECT_TRUE(::IsWindowVisible(main_)) << "No closed the window";
            EXPECT_FALSE(ProcessesOf(MergeProgram()).empty()) << "No ended the merge program";
        }
    }
    EXPECT_TRUE(AwaitEnd(10s)) << "Yes did not end the program";
    EXPECT_EQ(run_.status, 0) << run_;
    EXPECT_TRUE(Within(10s, [&] { return ProcessesOf(MergeProgram()).empty(); }))
        << "the merge program is still running";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowCloseDuringMerge,
    ::testing::Values(
        Closing{"CloseBox", [](HWND main) { ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        Closing{"CancelButton", [](HWND main) { Click(ControlOf(main, L"BUTTON", L"Cancel")); }},
        // Esc reaches the window through its focused control.
        Closing{"Escape",
                [](HWND main) {
                    HWND list = ApplicationsList(main);
                    ::PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                    ::PostMessageW(list, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace schemagen
