// Starts the bare Win32 window program and schemagen.exe (on the sample CD,
// for Oracle) in turn, and prints for both the median time from the start of
// the process to the first painted main window, with schemagen's ratio to
// the bare one. Under Wine the figures are Wine's, with its process start in
// both. (No peak memory: both programs end the moment they are painted, and
// Wine keeps no counters of an ended process.)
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

template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::wstring minimal = L"\"" + Wide(MINIMAL_WINDOW) + L"\"";
    const std::wstring schemagen = L"\"" + Wide(SCHEMAGEN_WINDOW) + L"\" \"" + Wide(SCHEMAGEN_SOURCE_DIR) +
                                   L"\\examples\\cd\\setup\\setup.inf\" /S";
    std::vector<double> minimalTimes, schemagenTimes;
    for (int i = 0; i < runs; ++i) {
        Sample a, b;
        if (!RunOnce(minimal, a) || !RunOnce(schemagen, b)) {
            std::fprintf(stderr, "startup_bench: a program did not show its window (run %d)\n", i + 1);
            return 1;
        }
        minimalTimes.push_back(a.milliseconds);
        schemagenTimes.push_back(b.milliseconds);
    }
    const double tMin = Median(minimalTimes), tSg = Median(schemagenTimes);
    std::printf("start to first painted main window, median of %d runs (Win32)\n", runs);
    std::printf("  %-22s %9s\n", "program", "time ms");
    std::printf("  %-22s %9.1f\n", "bare Win32 window", tMin);
    std::printf("  %-22s %9.1f\n", "schemagen", tSg);
    std::printf("  %-22s %9.2f   (target: at most 1.50)\n", "schemagen / bare", tSg / tMin);
    return 0;
}
