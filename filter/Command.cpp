#include "filter/Command.h"

#include "filter/FileSearch.h"
#include "filter/FilterRule.h"
#include "filter/Folder.h"
#include "filter/PendingFile.h"
#include "filter/ReplacedFileRelease.h"
#include "filter/ShownName.h"
#include "filter/System.h"
#include "filter/TextIo.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

namespace hashfix {

namespace {

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    path.push_back(pathSeparator());
    path.append(name);
    return path;
}

std::optional<FileIdentity> identityOf(const std::optional<FileFacts>& facts) {
    if (!facts) return std::nullopt;
    return facts->identity;
}

// Why a file found under the log's name must not be written: the folder is
// often shared, and anyone may have put something there first. Empty when
// it is this user's own regular file that no other name leads to.
std::string_view unsafeLogReason(const FileFacts& facts) {
    if (!facts.isRegular) return kNotARegularFile;
    if (!facts.ownedByUser) return kOwnedByAnotherUser;
    if (facts.nameCount != 1) return kAnotherNameLeadsThere;
    return {};
}

// What the output folder held under an input's name before the run.
struct OutputBefore {
    std::optional<FileFacts> facts = {};
};

// The temporary names are hard to guess, so that no one can put a file in
// the way of the next one, and long, so that two runs never pick the same.
std::string makeTemporaryName() {
    static std::mt19937_64 random = [] {
        auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(processNumber()) << 32);
        try {
            std::random_device device;
            seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
        } catch (const std::exception&) {
            // The clock and the process number alone still differ from run to run.
        }
        return std::mt19937_64(seed);
    }();
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".hashfix-";
    for (int i = 0; i < 12; ++i) name += kLetters[random() % kLetters.size()];
    return name;
}

// The output file, written under a temporary name beside its final place and
// renamed into place only when it is complete. Until then the previous file of
// that name stays as it was; a file that is not committed is removed, also
// when a signal ends the run.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { discard(); }

    // Returns 0 or the error number. `input` is what the input's open found.
    int create(const Folder& folder, const std::string& name, const OutputBefore& before,
               const FileFacts& input) {
        const FileFacts* replacing = before.facts ? &*before.facts : nullptr;
        // The rename would fail on a folder only after the whole file was written.
        if (replacing != nullptr && replacing->isFolder) return EISDIR;
        if (replacing != nullptr) {
            if (const int error = folder.mayReplace(name); error != 0) return error;
        }
        for (int attempt = 0; attempt < 100 && !fd_.isOpen(); ++attempt) {
            std::string temporaryName = makeTemporaryName();
            setPendingFile(folder, temporaryName.c_str());
            if (const int error = folder.createNew(temporaryName, replacing, input, fd_); error != 0) {
                clearPendingFile();
                if (error != EEXIST) return error;
                continue;  // someone else's file: try another name
            }
            folder_ = &folder;
            finalName_ = name;
            replacing_ = replacing != nullptr;
            temporaryName_ = std::move(temporaryName);
        }
        if (!fd_.isOpen()) return EEXIST;
        return 0;
    }

    int fd() const { return fd_.get(); }
    const FileDescriptor& file() const { return fd_; }

    // Closes the file and puts it in its place; returns 0 or the error number.
    // The file it replaces is let go by `release`.
    int commit(ReplacedFileRelease& release) {
        if (const int error = fd_.close(); error != 0) return error;
        FileDescriptor replaced = replacing_ ? folder_->hold(finalName_) : FileDescriptor();
        if (const int error = folder_->rename(temporaryName_, finalName_); error != 0) return error;
        // A signal before this line removes a name that is no longer there.
        clearPendingFile();
        temporaryName_.clear();
        release.letGo(std::move(replaced));
        return 0;
    }

private:
    void discard() {
        if (temporaryName_.empty()) return;
        fd_.close();
        folder_->remove(temporaryName_);
        clearPendingFile();
        temporaryName_.clear();
    }

    FileDescriptor fd_;
    const Folder* folder_ = nullptr;
    std::string finalName_;
    std::string temporaryName_;
    bool replacing_ = false;  // a file of the final name was there before the run
};

// The log: the log file, or the screen when the file cannot be opened safely.
class Log {
public:
    // The log's room may be what a replaced copy is still giving back
    // (`replaced`): that is waited for before the log is written.
    Log(Screen& screen, std::string path, ReplacedFileRelease& replaced)
        : screen_(screen), path_(std::move(path)), replaced_(replaced) {}

    const std::string& path() const { return path_; }

    // After a failure the log goes to the screen. The log sits under a fixed
    // name in a folder that is often shared: it is never opened through a
    // link, a FIFO there cannot block the run, and a file found there is
    // emptied only once it is known to be this user's own (see
    // unsafeLogReason). Two runs with the same temporary folder never mix
    // their logs: the log is emptied only under its lock, held until the run
    // closes it (the system lets it go however the run ends); a run that
    // does not get it in a while takes the screen.
    OpenFailure open() {
        FileDescriptor file;
        FileFacts facts;
        if (const OpenFailure failure = openForLog(path_, file, facts)) return failure;
        if (const std::string_view reason = unsafeLogReason(facts); !reason.empty()) return {0, reason};
        // Where the file system cannot lock at all, the log is written as
        // before rather than not at all.
        if (lockExclusively(file, kPatience) == EWOULDBLOCK) return {0, kInUseByAnotherRun};
        if (const int error = emptyFile(file); error != 0) return {error};
        file_ = std::move(file);
        setPendingLog(file_.get());
        return {};
    }

    // Adds one line, in text mode: every line end becomes CR LF. It waits
    // with the lines before it until flush(), until the lines fill their
    // buffer, or until a signal ends the run (see filter/PendingFile.h).
    // Returns 0 or the error number of a write that this took.
    int writeLine(std::string_view text) {
        if (!file_.isOpen()) {
            screen_.show(std::string(text) + "\n");
            return 0;
        }
        std::string line;
        line.reserve(text.size() + 2);
        for (const char c : text) {
            if (c == '\n') line.push_back('\r');
            line.push_back(c);
        }
        line.append("\r\n");
        for (std::string_view left = line; !left.empty();) {
            left.remove_prefix(addPendingLogText(left));
            if (left.empty()) break;
            if (const int error = writeWaiting(); error != 0) return error;
        }
        return 0;
    }

    // Writes out the lines that wait, so that what was logged stays logged:
    // the run does so before anything that takes a while. Returns 0 or the
    // error number.
    int flush() { return file_.isOpen() ? writeWaiting() : 0; }

    // Writes out what waits and closes the log; returns 0 or the error
    // number of the write or of the close that failed.
    int close() {
        if (!file_.isOpen()) return 0;
        const int error = writeWaiting();
        clearPendingLog();
        const int closeError = file_.close();
        return error != 0 ? error : closeError;
    }

private:
    // Long enough for a run of a few thousand files ahead of this one.
    static constexpr std::chrono::milliseconds kPatience{10'000};

    // Writes out the lines that wait, if any; 0 or the error number.
    int writeWaiting() {
        if (!pendingLogWaits()) return 0;
        replaced_.waitForAll();
        return writePendingLog();
    }

    Screen& screen_;
    std::string path_;
    FileDescriptor file_;
    ReplacedFileRelease& replaced_;
};

// One entry of the search, with what its output replaces.
struct Job {
    FoundEntry entry;
    OutputBefore output = {};
};

class FilterRun {
public:
    FilterRun(Screen& screen, const std::string& filespec, const std::string& outputFolder,
              std::string temporaryFolder)
        : screen_(screen),
          spec_(splitFileSpec(filespec)),
          outputFolderPath_(outputFolder),
          temporaryFolder_(std::move(temporaryFolder)),
          log_(screen, joinPath(temporaryFolder_, kLogFileName), replaced_) {}

    int run();

private:
    void openFolders();
    int refuseUnsafeOutput();
    std::optional<FileIdentity> logThatCouldBeEmptied() const;
    int processFile(const Job& job);
    int fail(const std::string& message, bool showUsage);
    // A log line that is written out at once: the opening ones, before any output.
    int writeLineNow(std::string_view text) {
        const int error = log_.writeLine(text);
        return error != 0 ? error : log_.flush();
    }
    int failLogWrite(int error);
    std::string inputFolder() const { return spec_.drive + spec_.folder; }
    std::string pattern() const { return spec_.name + spec_.extension; }
    // The names and paths as the screen and the log show them.
    std::string shownInputPath(const std::string& name) const { return shownName(inputFolder() + name); }
    std::string shownOutputPath(const std::string& name) const {
        return shownName(joinPath(outputFolderPath_, name));
    }
    std::string shownLogPath() const { return shownName(log_.path()); }

    Screen& screen_;
    FileSpecParts spec_;
    std::string outputFolderPath_;
    std::string temporaryFolder_;
    // Before the log, which waits for it, and lasting longer.
    ReplacedFileRelease replaced_;
    Log log_;
    // Every input is opened in the folder that was searched, and every output
    // goes into the folder that was checked, whatever happens to their paths
    // during the run.
    Folder searchedFolder_;
    Folder outputFolder_;
    int outputFolderError_ = 0;  // why it could not be opened: reported at the first output
    int searchError_ = 0;        // why the search failed, where it failed
    std::vector<Job> jobs_;
    // One pair of buffers serves every file.
    TextModeReader reader_{-1};
    TextModeWriter writer_{-1};
    int processedCount_ = 0;
    int changedCount_ = 0;
};

// The current folder with a separator behind it, as a Filespec without a
// folder is searched there; empty when it cannot be told.
std::string currentFolderPath() {
    const std::string current = currentFolder();
    if (current.empty() || isPathSeparator(current.back())) return current;
    return current + pathSeparator();
}

int FilterRun::run() {
    openFolders();
    if (searchedFolder_.isOpen()) {
        SearchResult found = searchedFolder_.find(pattern());
        searchError_ = found.error;
        for (FoundEntry& entry : found.entries) jobs_.push_back({std::move(entry)});
    }
    // A search that failed says nothing about what matches: it is no "No
    // Files Found", and the entries it did list are not all there are.
    if (searchError_ != 0) {
        // The folders are of no more use: they go back first, as the failure
        // may be that there are no descriptors left.
        searchedFolder_ = Folder();
        outputFolder_ = Folder();
        const std::string folder = inputFolder().empty() ? currentFolderPath() : inputFolder();
        return fail("Error searching for " + shownName(pattern()) + " in " + shownName(folder) + "\n" +
                        errorText(searchError_) + "\nCorrect the problem and run HASHFIX again.\n",
                    false);
    }
    // Everything that could make an input file lose its content is refused
    // before anything at all is opened for writing.
    if (const int status = refuseUnsafeOutput(); status != 0) return status;

    if (const OpenFailure failure = log_.open()) {
        screen_.show("Error Opening Log File : " + shownLogPath() + "\n" + failure.text() +
                     "\nLog will be printed to screen");
    }
    if (const int error = writeLineNow("Opened Log File : " + logDateText(localTime(std::time(nullptr))));
        error != 0) {
        return failLogWrite(error);
    }

    if (jobs_.empty()) {
        return fail(
            "No Files Found matching : " + shownName(pattern()) + " in " + shownName(inputFolder()) + "\n",
            true);
    }
    screen_.show("working...\n");
    // A Filespec without a folder was searched in the current folder,
    // which the processing line and the input paths then name.
    if (spec_.folder.empty()) spec_.folder = currentFolderPath();
    const std::string processing = "Processing " + shownName(pattern()) + " in " + shownName(inputFolder()) +
                                   " to " + shownName(outputFolderPath_);
    if (const int error = writeLineNow(processing); error != 0) return failLogWrite(error);
    screen_.show(processing + "\n");

    for (const Job& job : jobs_) {
        if (job.entry.isFolder) continue;
        if (const int status = processFile(job); status != 0) return status;
    }
    replaced_.waitForAll();

    if (const int error = log_.close(); error != 0) return failLogWrite(error);
    std::string summary = "\nCompleted. Processed " + std::to_string(processedCount_) + " files, changed " +
                          std::to_string(changedCount_) + " files";
    if (changedCount_ > 0) {
        summary += " written to " + shownName(outputFolderPath_) + "\nView " + shownLogPath() +
                   " for list of files changed.\n";
    }
    screen_.show(summary);
    return 0;
}

void FilterRun::openFolders() {
    // A folder that is not there is a search that finds nothing; any other
    // failure is a search that could not be made.
    if (const int error = searchedFolder_.open(inputFolder(), true); error != ENOENT && error != ENOTDIR)
        searchError_ = error;
    // An empty Output Directory names no folder at all; taken as the root
    // folder, it would let the copies overwrite anything there.
    if (outputFolderPath_.empty()) {
        outputFolderError_ = ENOENT;
        return;
    }
    outputFolderError_ = outputFolder_.open(outputFolderPath_, false);
}

// The log as the log's open would accept and empty it; nothing when there is
// no log yet or when the open will refuse it anyway.
std::optional<FileIdentity> FilterRun::logThatCouldBeEmptied() const {
    const auto facts = factsAt(log_.path(), false);
    if (!facts || !unsafeLogReason(*facts).empty()) return std::nullopt;
    return identityOf(facts);
}

int FilterRun::refuseUnsafeOutput() {
    const auto outputFolder = outputFolder_.identity();  // none: reported at the first output file
    const auto searchedFolder = searchedFolder_.identity();
    const auto logFolder = identityOf(factsAt(temporaryFolder_, true));
    const auto logFile = logThatCouldBeEmptied();
    const bool intoInputFolder = outputFolder && outputFolder == searchedFolder;
    // A log with no other name is an input only through a link or as the
    // input folder's own entry of that name.
    const bool logInInputFolder = logFile && searchedFolder && searchedFolder == logFolder;
    for (Job& job : jobs_) {
        if (job.entry.isFolder) continue;
        if (intoInputFolder) {
            screen_.show("Output Directory " + shownName(outputFolderPath_) +
                         " is the folder of the input files: the copies would overwrite them.\n"
                         "Choose another Output Directory. Nothing was written.\n");
            return 1;
        }
        const std::string& name = job.entry.name;
        // The input is looked up only where a link could lead from it to the
        // output or to the log.
        std::optional<std::optional<FileIdentity>> input;
        const auto inputIdentity = [&]() {
            if (!input) input = identityOf(searchedFolder_.facts(name, true));
            return *input;
        };
        std::optional<FileFacts> output = outputFolder ? outputFolder_.facts(name, false) : std::nullopt;
        if (output) {
            const bool link = output->isLink;
            // A link is judged by what it leads to; one that leads nowhere is
            // replaced like a missing file.
            if (link) output = outputFolder_.facts(name, true);
            if (output) {
                job.output = {output};
                // A plain input and a plain output with no other name are two
                // files, as they lie in two folders.
                const bool outputHasOneName = !link && output->isRegular && output->nameCount == 1;
                if (!(job.entry.isPlainFile && outputHasOneName) && inputIdentity() == output->identity) {
                    screen_.show(
                        "Output file " + shownOutputPath(name) + " is the input file " +
                        shownInputPath(name) +
                        " itself (a link): writing it would destroy the input.\n"
                        "Remove that link or choose another Output Directory. Nothing was written.\n");
                    return 1;
                }
            }
        }
        const bool couldBeTheLog = logFile && (!job.entry.isPlainFile ||
                                               (logInInputFolder && equalsIgnoringCase(name, kLogFileName)));
        if (couldBeTheLog && inputIdentity() == logFile) {
            screen_.show("The log file " + shownLogPath() + " is the input file " + shownInputPath(name) +
                         ": creating the log would empty it.\n"
                         "Set TEMP to another folder or change the Filespec. Nothing was written.\n");
            return 1;
        }
        if (outputFolder && outputFolder == logFolder && name == kLogFileName) {
            screen_.show("Output file " + shownOutputPath(name) + " would replace the log file " +
                         shownLogPath() +
                         ".\nSet TEMP to another folder or choose another Output Directory. "
                         "Nothing was written.\n");
            return 1;
        }
    }
    return 0;
}

int FilterRun::processFile(const Job& job) {
    const std::string& name = job.entry.name;
    FileDescriptor input;
    FileFacts inputFacts;
    if (const OpenFailure failure = searchedFolder_.openForReading(name, input, inputFacts)) {
        return fail("Error opening " + shownInputPath(name) + "\n" + failure.text() + "\n", true);
    }

    ReplacementFile output;
    const int outputError = outputFolder_.isOpen()
                                ? output.create(outputFolder_, name, job.output, inputFacts)
                                : outputFolderError_;
    if (outputError != 0) {
        return fail(
            "Error opening output file " + shownOutputPath(name) + "\n" + errorText(outputError) + "\n",
            true);
    }

    const std::string keptAsItWas =
        "The output file was left as it was before this run; correct the problem and run HASHFIX again.\n";
    TextModeReader& reader = reader_;
    TextModeWriter& writer = writer_;
    reader.reset(input.get());
    writer.reset(output.fd());
    // The copy is as long as its input, but for a text cut at a Ctrl-Z and
    // the CRs that bare line feeds get. Where it may need more room than was
    // set aside, it is written only once the files replaced before it gave
    // back theirs, as if each had gone with its rename.
    if (!reserveRoom(output.file(), inputFacts.size) && replaced_.waitForAll()) {
        (void)reserveRoom(output.file(), inputFacts.size);
    }
    bool fileChanged = false;
    PieceRun run;
    std::uint64_t textSoFar = 0;
    while (reader.nextFiltered(run, fileChanged)) {
        textSoFar += run.size;
        if (run.bareLineFeeds || textSoFar > inputFacts.size) replaced_.waitForAll();
        // A file that takes more than one buffer takes a while: the lines
        // logged so far are written out first.
        if (!reader.atEnd()) {
            if (const int logError = log_.flush(); logError != 0) return failLogWrite(logError);
        }
        if (!writer.writeRun(run, reader.atEnd())) break;
    }
    if (reader.error() != 0) {
        return fail(
            "Error reading " + shownInputPath(name) + "\n" + errorText(reader.error()) + "\n" + keptAsItWas,
            false);
    }
    input.close();
    int error = writer.flush() ? 0 : writer.error();
    if (error == 0 && writer.written() < inputFacts.size) releaseRoomBehind(output.file(), writer.written());
    if (error == 0) error = output.commit(replaced_);
    if (error != 0) {
        return fail("Error writing output file " + shownOutputPath(name) + "\n" + errorText(error) + "\n" +
                        keptAsItWas,
                    false);
    }

    if (fileChanged) {
        // One line for one file, whatever its name holds.
        if (const int logError = log_.writeLine(shownName(name)); logError != 0)
            return failLogWrite(logError);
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
        screen_.show("Error writing log file " + shownLogPath() + "\n" + errorText(logError) + "\n");
    }
    if (showUsage) screen_.show(kUsageText);
    return 1;
}

int FilterRun::failLogWrite(int error) {
    log_.close();
    screen_.show("Error writing log file " + shownLogPath() + "\n" + errorText(error) +
                 "\nCorrect the problem and run HASHFIX again.\n");
    return 1;
}

}  // namespace

std::string temporaryFolder(const EnvironmentLookup& environment) {
    for (const std::string_view name : temporaryFolderVariables()) {
        if (auto value = environment(std::string(name)); value && !value->empty()) return *value;
    }
    return std::string(lastResortTemporaryFolder());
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
