// The whole response-file path: a response file and a password line of any
// bytes, through the program's own response mode (the driver, the real main
// window logic, the script writer) on a copy of the sample CD in a scratch
// folder. The input is the password line up to the first line feed, then the
// response file; an empty first line (or none) gives no password on standard
// input.
//
// Invariants, beyond no crash and no hang:
// - no byte of the password reaches standard output or standard error: the
//   run is made twice, with the password and with a twin of it whose letters
//   and digits are others of their kind, and both must print the same;
// - every line of a written setup script ends in CR LF;
// - no value can start a statement of its own: outside quoted literals a
//   script line holds no double quote and no ";" but the one that ends it, and
//   every literal it opens is closed on the same line.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "app/schemagen/ResponseProgram.h"
#include "setup/platform/TextRules.h"
#include "setup/response/ResponseDriver.h"
#include "setup/response/ResponseFile.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// A scratch folder holding a copy of the sample CD; the process works inside
// it, so the relative folders a response file may name stay inside it too.
struct Scratch {
    fs::path root;
    std::set<fs::path> initialFiles;

    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "schemagen-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch folder");
        root = pattern;
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", root / "cd", fs::copy_options::recursive);
        for (const char* folder : {"temp", "out", "log", "home", "xdg"})
            fs::create_directories(root / folder);
        ::setenv("TEMP", (root / "temp").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        ::setenv("SCHEMAGEN_REGISTRY", (root / "no-tool-set.reg").c_str(), 1);
        ::unsetenv("SCHEMAGEN_CONFIG");
        fs::current_path(root);
        initialFiles = Files();
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(root, ec);
    }

    std::set<fs::path> Files() const {
        std::set<fs::path> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) files.insert(it->path());
        }
        return files;
    }

    std::string SetupFile() const { return (root / "cd/setup/setup.inf").string(); }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// A folder value the run may use: relative, and never climbing out.
bool StaysInside(const std::optional<schemagen::ResponseValue<std::string>>& folder) {
    if (!folder) return true;
    const fs::path path(folder->value);
    if (path.is_absolute() || folder->value.find('~') != std::string::npos) return false;
    for (const fs::path& part : path) {
        if (part == "..") return false;
    }
    return true;
}

void CheckScriptLines(const std::string& script, const fs::path& path) {
    if (!script.empty() && (script.size() < 2 || script.compare(script.size() - 2, 2, "\r\n") != 0))
        Fail("the setup script does not end in CR LF", path.string());
    std::size_t start = 0;
    while (start < script.size()) {
        const std::size_t end = script.find('\n', start);
        if (end == std::string::npos || end == start || script[end - 1] != '\r')
            Fail("a setup script line does not end in CR LF", path.string());
        const std::string_view line(script.data() + start, end - 1 - start);
        if (line.find('\r') != std::string_view::npos) Fail("a lone CR inside a setup script line", line);
        bool inLiteral = false;
        std::size_t lastSemicolon = std::string_view::npos;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (inLiteral) {
                if (c == '\'') {
                    if (i + 1 < line.size() && line[i + 1] == '\'') {
                        ++i;
                    } else {
                        inLiteral = false;
                    }
                }
                continue;
            }
            if (c == '\'') inLiteral = true;
            if (c == '"') Fail("a double quote outside a literal", line);
            if (c == ';') {
                if (lastSemicolon != std::string_view::npos) Fail("two statements on one line", line);
                lastSemicolon = i;
            }
        }
        if (inLiteral) Fail("a literal left open at the end of a line", line);
        if (lastSemicolon != std::string_view::npos &&
            line.find_first_not_of(" \t", lastSemicolon + 1) != std::string_view::npos)
            Fail("text after the statement's end", line);
        start = end + 1;
    }
}

bool Holds(const std::string& text, std::string_view secret) {
    return !secret.empty() && text.find(secret) != std::string::npos;
}

struct Printed {
    std::string out;
    std::string err;
};

// One run of the response mode; every file it wrote is checked and removed.
Printed RunOnce(Scratch& scratch, const std::string& response, const std::optional<std::string>& password) {
    using namespace schemagen;
    const fs::path responsePath = scratch.root / "fuzz.rsp";
    {
        std::ofstream file(responsePath, std::ios::binary | std::ios::trunc);
        file << response;
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) Fail("cannot make a pipe");
    const std::string stdinText = password ? *password + "\n" : "";
    if (!stdinText.empty() && ::write(pipeEnds[1], stdinText.data(), stdinText.size()) < 0)
        Fail("pipe write");
    ::close(pipeEnds[1]);

    ProgramArguments arguments;
    arguments.mode = ProgramArguments::Mode::Response;
    arguments.windowArguments = {scratch.SetupFile(), "/S"};
    arguments.responseFile = responsePath.string();
    arguments.passwordStdin = password.has_value();
    arguments.mergeLimit = std::chrono::milliseconds(2000);
    std::ostringstream out;
    std::ostringstream err;
    RunResponseMode(arguments, out, err, pipeEnds[0]);
    ::close(pipeEnds[0]);

    for (const fs::path& file : scratch.Files()) {
        if (scratch.initialFiles.count(file)) continue;
        if (EqualsIgnoreCase(file.extension().string(), ".LWS")) {
            std::ifstream in(file, std::ios::binary);
            const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            CheckScriptLines(script, file);
        }
        std::error_code ec;
        fs::remove(file, ec);
    }
    return {out.str(), err.str()};
}

// The password with each letter and digit moved on by one within its kind:
// as valid, as long and as much in need of upper case as the original.
std::string Twin(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = c == 'z' ? 'a' : static_cast<char>(c + 1);
        else if (c >= 'A' && c <= 'Z')
            c = c == 'Z' ? 'A' : static_cast<char>(c + 1);
        else if (c >= '0' && c <= '9')
            c = c == '9' ? '0' : static_cast<char>(c + 1);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace schemagen;
    Scratch& scratch = TheScratch();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    // The password starts with a sign no message of the program holds.
    const std::string marker = "\xC2\xA7";
    std::optional<std::string> password;
    if (lineEnd != std::string_view::npos && lineEnd > 0)
        password = marker + std::string(input.substr(0, lineEnd));
    const std::string response(lineEnd != std::string_view::npos ? input.substr(lineEnd + 1) : input);
    if (password && password->size() > 60000) return 0;  // more than a pipe holds without a reader

    const ResponseFileResult parsed = ParseResponseFile("fuzz.rsp", response);
    if (const auto* settings = std::get_if<ResponseSettings>(&parsed)) {
        if (!StaysInside(settings->outputDir) || !StaysInside(settings->logDir)) return 0;
    }

    const Printed printed = RunOnce(scratch, response, password);
    if (!password) return 0;
    if (response.find(marker) == std::string::npos &&
        (Holds(printed.out, marker) || Holds(printed.err, marker)))
        Fail("the password's first sign was printed", printed.out + printed.err);
    const Printed twin = RunOnce(scratch, response, Twin(*password));
    if (twin.out != printed.out || twin.err != printed.err)
        Fail("what the run printed depends on the password",
             printed.out + printed.err + "\n--- twin:\n" + twin.out + twin.err);
    return 0;
}
