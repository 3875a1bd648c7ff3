// Starts the bare Win32 window program, a bare program that makes the same
// windows as schemagen's start, and schemagen.exe (on the sample CD, for
// Oracle) in turn, and prints for each the least, median and greatest time
// from the start of the process to the first painted main window, and the
// same of schemagen's ratio to each yardstick, run by run. Under Wine the figures are Wine's, with its process start in
// both. (No peak memory: both programs end the moment they are painted, and
// Wine keeps no counters of an ended process.) Without a platform in the
// tool set's registry key schemagen would ask for one first: the bench then
// sets Oracle for its runs and takes the value away again.
//
//   startup_bench [runs]     (default 15)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds = 0;
};

// The build's paths, with Windows' separators.
std::wstring Wide(const std::string& text) {
    std::wstring wide(text.begin(), text.end());
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// Runs a program until it reports "shown" on its standard output (or ends).
bool RunOnce(const std::wstring& commandLine, Sample& sample) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    CloseHandle(writeEnd);
    std::string out;
    char buffer[256];
    DWORD got = 0;
    while (out.find("shown") == std::string::npos &&
           ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out.append(buffer, got);
    }
    QueryPerformanceCounter(&end);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, 10000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    sample.milliseconds =
        1000.0 * static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
    return out.find("shown") != std::string::npos && status == 0;
}

// The tool set's platform, set for the runs when the registry has none.
class ToolSetPlatform {
public:
    ToolSetPlatform() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        if (RegQueryValueExW(key_, L"DBType", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) return;
        static const wchar_t kOracle[] = L"ORACLE";
        set_ = RegSetValueExW(key_, L"DBType", 0, REG_SZ, reinterpret_cast<const BYTE*>(kOracle),
                              sizeof kOracle) == ERROR_SUCCESS;
    }
    ~ToolSetPlatform() {
        if (set_) RegDeleteValueW(key_, L"DBType");
        if (key_) RegCloseKey(key_);
    }
    ToolSetPlatform(const ToolSetPlatform&) = delete;
    ToolSetPlatform& operator=(const ToolSetPlatform&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS";
    HKEY key_ = nullptr;
    bool set_ = false;
};

// The least, the middle and the greatest of a set of figures.
struct Spread {
    double least = 0;
    double median = 0;
    double greatest = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void PrintRow(const char* name, const Spread& s, const char* format) {
    std::printf("  %-34s", name);
    for (double v : {s.least, s.median, s.greatest}) std::printf(format, v);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::wstring minimal = L"\"" + Wide(MINIMAL_WINDOW) + L"\"";
    const std::wstring sameControls = L"\"" + Wide(BARE_CONTROLS_WINDOW) + L"\"";
    const std::wstring schemagen = L"\"" + Wide(SCHEMAGEN_WINDOW) + L"\" \"" + Wide(SCHEMAGEN_SOURCE_DIR) +
                                   L"\\examples\\cd\\setup\\setup.inf\" /S";
    const ToolSetPlatform platform;
    // The programs run in turn, each run of schemagen beside one of each
    // yardstick, so that the ratios compare runs made under the same load.
    std::vector<double> minimalTimes, controlsTimes, schemagenTimes, toMinimal, toControls;
    for (int i = 0; i < runs; ++i) {
        Sample a, b, c;
        if (!RunOnce(minimal, a) || !RunOnce(sameControls, b) || !RunOnce(schemagen, c)) {
            std::fprintf(stderr, "startup_bench: a program did not show its window (run %d)\n", i + 1);
            return 1;
        }
        minimalTimes.push_back(a.milliseconds);
        controlsTimes.push_back(b.milliseconds);
        schemagenTimes.push_back(c.milliseconds);
        toMinimal.push_back(c.milliseconds / a.milliseconds);
        toControls.push_back(c.milliseconds / b.milliseconds);
    }
    std::printf("start to first painted main window, %d paired runs (Win32)\n", runs);
    std::printf("  %-34s %9s %9s %9s\n", "program (time ms)", "min", "median", "max");
    PrintRow("bare Win32 window", SpreadOf(minimalTimes), " %9.1f");
    PrintRow("bare window, schemagen's controls", SpreadOf(controlsTimes), " %9.1f");
    PrintRow("schemagen", SpreadOf(schemagenTimes), " %9.1f");
    std::printf("  %-34s %9s %9s %9s\n", "ratio of each pair", "min", "median", "max");
    PrintRow("schemagen / bare", SpreadOf(toMinimal), " %9.2f");
    PrintRow("schemagen / same controls", SpreadOf(toControls), " %9.2f");
    std::printf("  (target: schemagen / bare at most 1.50)\n");
    return 0;
}
