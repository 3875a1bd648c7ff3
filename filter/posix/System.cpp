/*
 * Answers questions about the system the POSIX way: fixed values for path syntax and name
 * encoding, live calls for the current folder, process number and local time.
 */
#include "filter/System.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace hashfix {

char pathSeparator() {
    return '/';
}

bool isPathSeparator(char c) {
    return c == '/';
}

std::size_t drivePartLength(std::string_view) {
    return 0;
}

bool isLeadByte(char) {
    return false;
}

bool namesAreUtf8() {
    return true;
}

std::span<const std::string_view> temporaryFolderVariables() {
    // Static, because the returned span only points at the array.
    static constexpr std::array<std::string_view, 3> kVariables = {"TEMP", "TMP", "TMPDIR"};
    return kVariables;
}

std::string_view lastResortTemporaryFolder() {
    return "/tmp";
}

std::string currentFolder() {
    // A failed lookup gives an empty string instead of an exception.
    std::error_code ec;
    std::string current = std::filesystem::current_path(ec).string();
    return ec ? std::string() : current;
}

unsigned long processNumber() {
    return static_cast<unsigned long>(::getpid());
}

std::tm localTime(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

void prepareProcess() {
    // The write then fails with EFBIG. removePendingFileOnTermination, called afterwards, passes
    // over this signal because its action is no longer the default.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace hashfix
