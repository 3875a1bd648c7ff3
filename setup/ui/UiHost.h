#pragma once

#include <functional>
#include <optional>
#include <string>

#include "setup/ui/Watchable.h"

namespace schemagen {

class Form;

enum class MessageIcon { None, Stop, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// A modal message box. Lines of the text are separated by carriage returns
// (character 13), except where a message uses line feeds; only the renderer
// turns them into line breaks.
struct MessageRequest {
    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The button that Enter chooses; Ok or Yes when not said otherwise.
    MessageResult defaultButton = MessageResult::Ok;
};

// A save-file dialog: the folder it opens in, the name it offers, and the
// kind of file it lists.
struct SaveFileRequest {
    std::string title;
    std::string folder;
    std::string fileName;
    std::string filterName;  // "Response Files"
    std::string extension;   // without the dot; added to a name typed without one
};

// The program's title: the title of every message box without one of its own.
inline constexpr const char* kProgramTitle = "Zentrik Database Setup";

// Thrown by UiHost::EndProgram. It unwinds every handler on the way to the
// program's entry point, which returns the status; code that catches
// everything must let it pass.
struct ProgramEnd {
    int exitStatus = 0;
};

// Runs a call into the model from a window system's callback, where no
// exception may pass: the status the program is to end with when the call
// ended it (ProgramEnd) or failed (70, its reason on standard error);
// nullopt when it returned.
std::optional<int> CallFromWindowSystem(const std::function<void()>& call);

// Everything the presentation model needs from the outside world. The Qt host,
// the batch host of the response-file mode and the tests' host implement it.
class UiHost {
public:
    virtual ~UiHost() = default;

    // Shows a modal message box and returns the button chosen.
    virtual MessageResult ShowMessage(const MessageRequest& request) = 0;
    // Lets pending window events run, in the middle of a handler.
    virtual void ProcessEvents() = 0;
    // The busy (hourglass) pointer over the whole application, or the normal one.
    virtual void SetBusyPointer(bool busy) = 0;

    // The window side. A host without windows (a benchmark, a command's test)
    // may keep these defaults: nothing is shown, a modal form closes again
    // unanswered, help opens nothing and a file dialog is cancelled. Hosts
    // that show windows override all four.
    //
    // Puts a form on the screen without waiting (Form::Show calls it once the
    // form is loaded and visible).
    virtual void ShowForm(Form& form);
    // Shows a form modally: returns when the form is hidden or unloaded
    // (Form::ShowModal calls it once the form is loaded and visible).
    virtual void ShowModal(Form& form);
    // Opens the help file at a numbered context.
    virtual void ShowHelp(const std::string& helpFile, int context);
    // Asks for the name of a file to write (the file is not written here):
    // its full path, or nullopt when the user cancels. The default, for
    // hosts without windows, cancels.
    virtual std::optional<std::string> AskSaveFileName(const SaveFileRequest& request);

    // Calls onNews on the window thread whenever the source has news (another
    // program's notifications); a null source ends the watch. One watch at a
    // time. Hosts without an event loop keep the default, which watches
    // nothing, and wait for the news themselves.
    virtual void Watch(Watchable* source, std::function<void()> onNews);

    // Ends the program at once with the exit status, without closing anything
    // first: throws ProgramEnd, which every host's entry point catches, and
    // never returns.
    [[noreturn]] virtual void EndProgram(int exitStatus);
};

}  // namespace schemagen
