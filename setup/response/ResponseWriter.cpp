/*
 * Turns a set of recorded answers into response file text and puts that text on disk.
 * ResponseFileText walks the answers in a fixed order and feeds them to a Lines object, which
 * collects the text in memory. Each value passes through ResponseValueText, which decides whether
 * it goes out bare, in quotes or not at all. WriteResponseFile is a separate step that takes
 * finished text, so forming the text touches no file.
 */
#include "setup/response/ResponseWriter.h"

#include <ostream>

#include "setup/platform/StagedFile.h"
#include "setup/platform/TextRules.h"
#include "setup/scripts/ScriptHeader.h"
#include "setup/state/ProgramVersion.h"
#include "setup/ui/UiHost.h"
#include "setup/ui/Utf8.h"

namespace schemagen {
namespace {

// A folder name may hold a line break or bytes that are no UTF-8; in a
// comment either would make the file unreadable, so they show as "?".
std::string CommentText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        if (IsControlCharacter(c.codePoint) || c.codePoint == kReplacementCharacter) {
            out += '?';
        } else {
            out.append(text.substr(i, c.length));
        }
        // Advances by the decoded length, so a multi-byte character is copied whole or becomes a
        // single "?".
        i += c.length;
    }
    return out;
}

// Keeps a reference to the answers, which must outlive it.
class Lines {
public:
    explicit Lines(const ResponseAnswers& answers) : answers_(answers) {}

    void Comment(std::string_view text) { text_ += "; " + CommentText(text) + "\n"; }
    void Section(std::string_view name) {
        text_ += '[';
        text_ += name;
        text_ += "]\n";
    }
    void Key(std::string_view key, const std::optional<std::string>& value) {
        const auto [first, last] = answers_.notes.equal_range(key);
        // Notes come out before the value is looked at, so a key left without a value still gets
        // its explanation.
        for (auto note = first; note != last; ++note) Comment(note->second);
        // Only nullopt drops the key silently; an empty string still writes "Key=".
        if (!value) return;
        if (const std::optional<std::string> written = ResponseValueText(*value)) {
            text_ += std::string(key) + "=" + *written + "\n";
        } else {
            Comment(std::string(key) + " is left out: its value cannot be written in a response file");
        }
    }
    // Moves the text out, so it is callable only on an rvalue and ends the object's use.
    std::string Text() && { return std::move(text_); }

private:
    const ResponseAnswers& answers_;
    std::string text_;
};

}  // namespace

std::optional<std::string> ResponseValueText(std::string_view value) {
    if (FirstInvalidUtf8(value) != std::string_view::npos) return std::nullopt;
    if (FirstControlCharacter(value)) return std::nullopt;
    // The reader trims blanks, ends the value at a ";" after a blank, and
    // takes a value that opens with a double quote up to the next one.
    const bool quoted = TrimBlanks(value).size() != value.size() ||
                        (!value.empty() && value.front() == '"') || value.find(';') != std::string_view::npos;
    if (!quoted) return std::string(value);
    // A quote inside matters only once quoting is needed: a"b goes out as it is, a;b becomes
    // "a;b", and a;"b gives nullopt.
    if (value.find('"') != std::string_view::npos) return std::nullopt;
    std::string text(1, '"');
    text += value;
    text += '"';
    return text;
}

std::string ResponseFileText(const ResponseAnswers& a) {
    Lines lines(a);
    lines.Comment(std::string("Saved by ") + kProgramTitle + " " + FormatVersion(kProgramVersion) +
                  " for the CD in " + a.cdFolder);
    lines.Comment(
        "Replay: schemagen \"<file in the CD's setup folder>\" <second argument> --response <this "
        "file> --password-stdin");
    lines.Section("Setup");
    lines.Key("Platform", a.platform);
    lines.Key("Kind", a.system ? "System" : "Demo");
    std::string applications;
    // FKDMO and AUSYS become "FKDMO,AUSYS"; the order is kept because a replay adds them in it.
    for (const std::string& entry : a.applications) {
        if (!applications.empty()) applications += ",";
        applications += entry;
    }
    lines.Key("Applications", applications);
    lines.Key("MergeDbFiles", a.mergeDbFiles ? "1" : "0");
    lines.Key("OutputDir", a.outputDir);
    lines.Key("LogDir", a.logDir);
    lines.Section("Parameters");
    for (int i = 0; i < kResponseParameterCount; ++i) {
        const auto parameter = static_cast<ResponseParameter>(i);
        // Skips the slot whatever it holds, so even a filled parameters entry for the password
        // never reaches Key.
        if (parameter == ResponseParameter::AccessPassword) {
            lines.Comment(a.passwordNote.empty()
                              ? "AccessPassword is not saved: give it on standard input with --password-stdin"
                              : a.passwordNote);
            continue;
        }
        lines.Key(ResponseParameterKey(parameter), a.parameters[i]);
    }
    return std::move(lines).Text();
}

std::optional<FileError> WriteResponseFile(const std::string& path, std::string_view text) {
    // No password is in it, so the file takes the usual mode.
    StagedFile file;
    if (!file.Create(path, StagedFileMode::Default)) return file.error();
    std::ostream out(&file.buffer());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the check, so a failure in writing out buffered text is seen before Commit.
    out.flush();
    if (file.failed()) {
        // Copied before Abandon, so the returned error does not depend on the file's later state.
        FileError error = file.error();
        file.Abandon();
        return error;
    }
    if (!file.Commit()) return file.error();
    return std::nullopt;
}

}  // namespace schemagen
