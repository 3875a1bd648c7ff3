// Times typing a long value, character by character through the key filter,
// and prints the seconds for each length. Typing must stay linear in the
// length of the text: ten times the characters may take about ten times as
// long, never a hundred.
//
//   text box   a form with one text box whose key filter turns letters to
//              capitals, as the upper-case parameter fields do, and whose
//              Change handler looks at the text's length (Form::TypeText):
//              the cost of typing in the presentation model itself;
//   response   a whole response-file run on a copy of the sample CD, with a
//              DatabaseName of that length, less the same run with a
//              one-character value: what the driver's typing adds.
//
// Usage: typing_bench [length ...]   (default 100000 1000000)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/RegistryFile.h"
#include "setup/response/BatchHost.h"
#include "setup/response/ResponseDriver.h"
#include "setup/startup/CommandLine.h"
#include "setup/ui/Form.h"
#include "setup/ui/UiApp.h"
#include "setup/window/ParameterFields.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Letters and digits, so that the upper-case filter has work to do.
std::string Value(std::size_t length) {
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; ++i) text[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
    return text;
}

double TypeIntoTextBox(std::size_t length) {
    std::ostringstream out, err;
    schemagen::BatchHost host(out, err);
    schemagen::UiApp app(host);
    schemagen::Form form(app, "frmBench");
    schemagen::TextBox& box = form.Add<schemagen::TextBox>("txtBench");
    box.onKeyPress = [](int& character) { character = schemagen::UpperCaseKey(character); };
    std::size_t seen = 0;
    box.onChange = [&] { seen = box.text().size(); };
    form.Show();
    const std::string value = Value(length);
    const Clock::time_point start = Clock::now();
    form.TypeText(value);
    const double took = Seconds(Clock::now() - start);
    if (seen != length || box.TextLength() != static_cast<int>(length)) {
        std::fprintf(stderr, "typing_bench: the text box holds %zu characters, not %zu\n", seen, length);
        std::exit(1);
    }
    return took;
}

class SampleCd {
public:
    SampleCd() {
        char pattern[] = "/tmp/typing-bench-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("typing_bench: mkdtemp");
            std::exit(1);
        }
        root_ = pattern;
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", root_ / "cd", fs::copy_options::recursive);
        fs::create_directories(root_ / "out");
        fs::create_directories(root_ / "temp");
    }
    ~SampleCd() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

double ResponseRun(const SampleCd& cd, std::size_t length) {
    schemagen::ResponseRun run;
    std::ostringstream file;
    file << "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=0\nOutputDir=" << (cd.root() / "out").string()
         << "\n[Parameters]\nDatabaseName=" << Value(length) << "\n";
    auto parsed = schemagen::ParseResponseFile(cd.root() / "bench.rsp", file.str());
    if (auto* error = std::get_if<schemagen::ResponseFileError>(&parsed)) {
        std::fprintf(stderr, "typing_bench: %s\n", error->message.c_str());
        std::exit(1);
    }
    run.settings = std::get<schemagen::ResponseSettings>(std::move(parsed));

    schemagen::MapEnvironment env;
    env.Set("TEMP", (cd.root() / "temp").string());
    env.Set("SCHEMAGEN_REGISTRY", (cd.root() / "no-registry").string());
    schemagen::NativeFileSystem fileSystem;
    const schemagen::RegistryFile registry(schemagen::RegistryFilePath(env));
    const std::vector<std::string> arguments{(cd.root() / "cd/setup/setup.inf").string(), "/S"};
    const schemagen::StartupServices services{schemagen::CommandLineFromArguments(arguments),
                                              env,
                                              fileSystem,
                                              registry,
                                              schemagen::PathStyle::Native(),
                                              schemagen::AutomationContext{}};
    schemagen::SetupState state;
    std::ostringstream out, err;
    const Clock::time_point start = Clock::now();
    const int status = schemagen::RunResponseFile(run, state, services, out, err);
    const double took = Seconds(Clock::now() - start);
    if (status != 0) {
        std::fprintf(stderr, "typing_bench: the response run ended with status %d:\n%s", status, err.str().c_str());
        std::exit(1);
    }
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::strtoull(argv[i], nullptr, 10));
    if (lengths.empty()) lengths = {100000, 1000000};

    const SampleCd cd;
    const double baseline = ResponseRun(cd, 1);
    std::printf("%12s %14s %14s\n", "characters", "text box (s)", "response (s)");
    for (const std::size_t length : lengths) {
        const double box = TypeIntoTextBox(length);
        const double response = ResponseRun(cd, length) - baseline;
        std::printf("%12zu %14.3f %14.3f\n", length, box, response);
        std::fflush(stdout);
    }
    return 0;
}
