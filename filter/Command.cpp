#include "filter/Command.h"

#include "filter/FileSearch.h"
#include "filter/FilterRule.h"
#include "filter/TextIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace hashfix {

namespace {

#ifdef _WIN32
constexpr std::string_view kLastResortTemporaryFolder = "c:";
#else
constexpr std::string_view kLastResortTemporaryFolder = "/tmp";
#endif

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    path.push_back(kPathSeparator);
    path.append(name);
    return path;
}

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// What a path leads to, links followed; nothing when it leads nowhere.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// The output file, written under a temporary name beside its final place and
// renamed into place only when it is complete. Until then the previous file of
// that name stays as it was; a file that is not committed is removed.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { discard(); }

    // Returns 0 or the error number.
    int create(std::string_view folder, std::string finalPath, mode_t permissions) {
        finalPath_ = std::move(finalPath);
        struct stat existing {};
        // The rename would fail on a folder only after the whole file was written.
        if (::stat(finalPath_.c_str(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode)) return EISDIR;
            // The rename needs only the folder's permission: a copy its owner
            // protected from writing must not be replaced behind their back.
            if (::faccessat(AT_FDCWD, finalPath_.c_str(), W_OK, AT_EACCESS) != 0) return errno;
        }
        std::string pattern = joinPath(folder, ".hashfix-XXXXXX");
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return errno;
        fd_ = FileDescriptor(fd);
        temporaryPath_ = std::move(pattern);
        // mkstemp makes the file private; the copy keeps the input's permissions.
        // Where the file system has no permissions to set, the content still counts.
        (void)::fchmod(fd, permissions);
        return 0;
    }

    int fd() const { return fd_.get(); }

    // Closes the file and puts it in its place; returns 0 or the error number.
    int commit() {
        if (const int error = fd_.close(); error != 0) return error;
        if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) return errno;
        temporaryPath_.clear();
        return 0;
    }

private:
    void discard() {
        if (temporaryPath_.empty()) return;
        fd_.close();
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }

    FileDescriptor fd_;
    std::string finalPath_;
    std::string temporaryPath_;
};

// The log: the log file, or the screen when the file cannot be created.
class Log {
public:
    Log(Screen& screen, std::string path) : screen_(screen), path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Returns 0 or the error number; after a failure the log goes to the screen.
    int open() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return errno;
        file_ = FileDescriptor(fd);
        writer_.emplace(fd, kLineBufferSize);
        return 0;
    }

    // Writes one line and pushes it out, so that what was logged stays logged
    // whatever happens later. Returns 0 or the error number.
    int writeLine(std::string_view text) {
        if (!file_.isOpen()) {
            screen_.show(std::string(text) + "\n");
            return 0;
        }
        writer_->write(text);
        writer_->write("\n");
        writer_->flush();
        return writer_->error();
    }

    // Returns 0 or the error number of the failed close.
    int close() {
        if (!file_.isOpen()) return 0;
        writer_.reset();
        return file_.close();
    }

private:
    static constexpr std::size_t kLineBufferSize = 4096;

    Screen& screen_;
    std::string path_;
    FileDescriptor file_;
    std::optional<TextModeWriter> writer_;
};

class FilterRun {
public:
    FilterRun(Screen& screen, const std::string& filespec, const std::string& outputFolder,
              std::string temporaryFolder)
        : screen_(screen),
          spec_(splitFileSpec(filespec)),
          outputFolder_(outputFolder),
          temporaryFolder_(std::move(temporaryFolder)),
          log_(screen, joinPath(temporaryFolder_, kLogFileName)) {}

    int run();

private:
    int refuseUnsafeOutput();
    int processFile(const FoundEntry& entry);
    int fail(const std::string& message, bool showUsage);
    int failLogWrite(int error);
    std::string inputFolder() const { return spec_.drive + spec_.folder; }
    std::string pattern() const { return spec_.name + spec_.extension; }

    Screen& screen_;
    FileSpecParts spec_;
    std::string outputFolder_;
    std::string temporaryFolder_;
    Log log_;
    std::vector<FoundEntry> entries_;
    // One pair of buffers serves every file.
    TextModeReader reader_{-1};
    TextModeWriter writer_{-1};
    int processedCount_ = 0;
    int changedCount_ = 0;
};

int FilterRun::run() {
    entries_ = findEntries(spec_);
    // Everything that could make an input file lose its content is refused
    // before anything at all is opened for writing.
    if (const int status = refuseUnsafeOutput(); status != 0) return status;

    if (const int error = log_.open(); error != 0) {
        screen_.show("Error Opening Log File : " + log_.path() + "\n" + errorText(error) +
                     "\nLog will be printed to screen");
    }
    std::tm local{};
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &local);
    if (const int error = log_.writeLine("Opened Log File : " + logDateText(local)); error != 0) {
        return failLogWrite(error);
    }

    if (entries_.empty()) {
        return fail("No Files Found matching : " + pattern() + " in " + inputFolder() + "\n", true);
    }
    screen_.show("working...\n");
    // A Filespec without a folder was searched in the current folder,
    // which the processing line and the input paths then name.
    if (spec_.folder.empty()) {
        std::error_code ec;
        const std::string current = std::filesystem::current_path(ec).string();
        if (!ec) spec_.folder = current.ends_with(kPathSeparator) ? current : current + kPathSeparator;
    }
    const std::string processing =
        "Processing " + pattern() + " in " + inputFolder() + " to " + outputFolder_;
    if (const int error = log_.writeLine(processing); error != 0) return failLogWrite(error);
    screen_.show(processing + "\n");

    for (const FoundEntry& entry : entries_) {
        if (entry.isFolder) continue;
        if (const int status = processFile(entry); status != 0) return status;
    }

    if (const int error = log_.close(); error != 0) return failLogWrite(error);
    std::string summary = "\nCompleted. Processed " + std::to_string(processedCount_) + " files, changed " +
                          std::to_string(changedCount_) + " files";
    if (changedCount_ > 0) {
        summary += " written to " + outputFolder_ + "\nView " + log_.path() + " for list of files changed.\n";
    }
    screen_.show(summary);
    return 0;
}

int FilterRun::refuseUnsafeOutput() {
    const auto outputFolder = identityOf(outputFolder_);  // none: reported at the first output file
    const auto logFile = identityOf(log_.path());
    const auto logFolder = identityOf(temporaryFolder_);
    const bool intoInputFolder =
        outputFolder && outputFolder == identityOf(inputFolder().empty() ? "." : inputFolder());
    for (const FoundEntry& entry : entries_) {
        if (entry.isFolder) continue;
        if (intoInputFolder) {
            screen_.show("Output Directory " + outputFolder_ +
                         " is the folder of the input files: the copies would overwrite them.\n"
                         "Choose another Output Directory. Nothing was written.\n");
            return 1;
        }
        const std::string inputPath = inputFolder() + entry.name;
        const std::string outputPath = joinPath(outputFolder_, entry.name);
        const auto input = identityOf(inputPath);
        if (outputFolder && input && input == identityOf(outputPath)) {
            screen_.show("Output file " + outputPath + " is the input file " + inputPath +
                         " itself (a link): writing it would destroy the input.\n"
                         "Remove that link or choose another Output Directory. Nothing was written.\n");
            return 1;
        }
        if (input && input == logFile) {
            screen_.show("The log file " + log_.path() + " is the input file " + inputPath +
                         ": creating the log would empty it.\n"
                         "Set TEMP to another folder or change the Filespec. Nothing was written.\n");
            return 1;
        }
        if (outputFolder && outputFolder == logFolder && entry.name == kLogFileName) {
            screen_.show("Output file " + outputPath + " would replace the log file " + log_.path() +
                         ".\nSet TEMP to another folder or choose another Output Directory. "
                         "Nothing was written.\n");
            return 1;
        }
    }
    return 0;
}

int FilterRun::processFile(const FoundEntry& entry) {
    const std::string inputPath = inputFolder() + entry.name;
    FileDescriptor input(::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        const int error = errno;
        return fail("Error opening " + inputPath + "\n" + errorText(error) + "\n", true);
    }
    struct stat inputInfo {};
    const mode_t permissions = ::fstat(input.get(), &inputInfo) == 0 ? (inputInfo.st_mode & 0777) : 0644;

    const std::string outputPath = joinPath(outputFolder_, entry.name);
    ReplacementFile output;
    if (const int error = output.create(outputFolder_, outputPath, permissions); error != 0) {
        input.close();
        return fail("Error opening output file " + outputPath + "\n" + errorText(error) + "\n", true);
    }

    const std::string keptAsItWas =
        "The output file was left as it was before this run; correct the problem and run HASHFIX again.\n";
    TextModeReader& reader = reader_;
    TextModeWriter& writer = writer_;
    reader.reset(input.get());
    writer.reset(output.fd());
    bool fileChanged = false;
    PieceRun run;
    while (reader.next(run)) {
        filterPieces(run.text, run.size, run.pieceStarts, fileChanged);
        if (!writer.writeRun(run)) break;
    }
    if (reader.error() != 0) {
        return fail("Error reading " + inputPath + "\n" + errorText(reader.error()) + "\n" + keptAsItWas,
                    false);
    }
    input.close();
    int error = writer.flush() ? 0 : writer.error();
    if (error == 0) error = output.commit();
    if (error != 0) {
        return fail("Error writing output file " + outputPath + "\n" + errorText(error) + "\n" + keptAsItWas,
                    false);
    }

    if (fileChanged) {
        if (const int logError = log_.writeLine(entry.name); logError != 0) return failLogWrite(logError);
        ++changedCount_;
    }
    ++processedCount_;
    return 0;
}

int FilterRun::fail(const std::string& message, bool showUsage) {
    // Whatever was logged so far stays; the usage text comes last.
    const int logError = log_.close();
    screen_.show(message);
    if (logError != 0) {
        screen_.show("Error writing log file " + log_.path() + "\n" + errorText(logError) + "\n");
    }
    if (showUsage) screen_.show(kUsageText);
    return 1;
}

int FilterRun::failLogWrite(int error) {
    log_.close();
    screen_.show("Error writing log file " + log_.path() + "\n" + errorText(error) +
                 "\nCorrect the problem and run HASHFIX again.\n");
    return 1;
}

}  // namespace

std::string temporaryFolder(const EnvironmentLookup& environment) {
#ifdef _WIN32
    constexpr std::array<const char*, 2> kVariables = {"TEMP", "TMP"};
#else
    constexpr std::array<const char*, 3> kVariables = {"TEMP", "TMP", "TMPDIR"};
#endif
    for (const char* name : kVariables) {
        if (auto value = environment(name); value && !value->empty()) return *value;
    }
    return std::string(kLastResortTemporaryFolder);
}

std::string logDateText(const std::tm& local) {
    constexpr std::string_view kDays = "SunMonTueWedThuFriSat";
    constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto day = static_cast<std::size_t>(local.tm_wday % 7);
    const auto month = static_cast<std::size_t>(local.tm_mon % 12);
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s %02d %02d:%02d:%02d %04d", kDays.data() + 3 * day,
                  kMonths.data() + 3 * month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

int runFilterCommand(const std::vector<std::string>& arguments, const EnvironmentLookup& environment,
                     Screen& screen) {
    if (arguments.size() != 2) {
        screen.show(kUsageText);
        return 1;
    }
    FilterRun run(screen, arguments[0], arguments[1], temporaryFolder(environment));
    return run.run();
}

}  // namespace hashfix
