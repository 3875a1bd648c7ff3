#include "setup/ui/win32/Win32UiHost.h"

#include <commdlg.h>

#include <cstdio>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/win32/Win32Binding.h"
#include "setup/ui/win32/Win32HelpWindow.h"

namespace schemagen {

namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop:
            return MB_ICONHAND;
        case MessageIcon::Question:
            return MB_ICONQUESTION;
        case MessageIcon::Exclamation:
            return MB_ICONEXCLAMATION;
        case MessageIcon::Information:
            return MB_ICONASTERISK;
        case MessageIcon::None:
            break;
    }
    return 0;
}

// The buttons of a box in their order, and the style that shows them.
struct ButtonSet {
    UINT style;
    std::vector<MessageResult> order;
};

ButtonSet ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            break;
        case MessageButtons::OkCancel:
            return {MB_OKCANCEL, {MessageResult::Ok, MessageResult::Cancel}};
        case MessageButtons::YesNo:
            return {MB_YESNO, {MessageResult::Yes, MessageResult::No}};
        case MessageButtons::YesNoCancel:
            return {MB_YESNOCANCEL, {MessageResult::Yes, MessageResult::No, MessageResult::Cancel}};
    }
    return {MB_OK, {MessageResult::Ok}};
}

UINT DefaultButtonStyle(const ButtonSet& set, MessageResult chosen) {
    static const UINT kStyles[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    for (std::size_t i = 0; i < set.order.size(); ++i) {
        if (set.order[i] == chosen) return kStyles[i];
    }
    return MB_DEFBUTTON1;
}

// The windows a modal form stands over, that take input now: the window that
// shows it and that window's owners. The program's other windows (the help
// window) stay usable.
std::vector<HWND> OwnerChainOf(HWND owner, HWND modal) {
    std::vector<HWND> windows;
    for (HWND w = owner; w && w != modal; w = GetWindow(w, GW_OWNER)) {
        if (IsWindowEnabled(w)) windows.push_back(w);
    }
    return windows;
}

// The system's save dialog. Its library (and the shell's, which it brings)
// is loaded when the dialog is first asked for, not at every start.
// The system's save dialog, from a library loaded on its first use. The
// answer: a name was chosen, the person cancelled, or why the dialog failed.
struct SaveDialogAnswer {
    bool chosen = false;
    std::string failure;
};

SaveDialogAnswer SaveDialog(OPENFILENAMEW* request) {
    using Dialog = BOOL(WINAPI*)(OPENFILENAMEW*);
    using DialogError = DWORD(WINAPI*)();
    static const HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    static const Dialog dialog =
        library
            ? reinterpret_cast<Dialog>(reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")))
            : nullptr;
    static const DialogError dialogError = library ? reinterpret_cast<DialogError>(reinterpret_cast<void*>(
                                                         GetProcAddress(library, "CommDlgExtendedError")))
                                                   : nullptr;
    SaveDialogAnswer answer;
    if (!dialog || !dialogError) {
        answer.failure = "The save dialog cannot be opened: the system's comdlg32.dll could not be loaded.";
        return answer;
    }
    answer.chosen = dialog(request) != FALSE;
    // FALSE is a cancel only when the dialog reports no error of its own.
    if (const DWORD error = answer.chosen ? 0 : dialogError(); error != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%04lX", static_cast<unsigned long>(error));
        answer.failure = std::string("The save dialog failed (common dialog error ") + number + ").";
    }
    return answer;
}

}  // namespace

Win32UiHost::Win32UiHost() : renderer_([this](const std::function<void()>& call) { Call(call); }) {
    renderer_.onFormHiding = [this](Form& form) {
        if (&form == mainForm_) mainHidden_ = true;
    };
}

Win32UiHost::~Win32UiHost() {
    if (busy_) renderer_.SetBusy(false);
}

void Win32UiHost::Call(const std::function<void()>& call) {
    if (ending_) return;
    // Nothing may cross the window system's frames; a fault ends the run.
    if (const std::optional<int> status = CallFromWindowSystem(call)) StartEnding(*status);
}

void Win32UiHost::StartEnding(int exitStatus) {
    if (!ending_) ending_ = ProgramEnd{exitStatus};
    // Wakes the loop that waits for the next message, so that it sees the end.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Win32UiHost::ThrowIfEnding() const {
    if (ending_) throw *ending_;
}

void Win32UiHost::EndProgram(int exitStatus) {
    if (!ending_) ending_ = ProgramEnd{exitStatus};
    throw *ending_;
}

bool Win32UiHost::NextMessage(MSG& message) {
    message = MSG{};
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return message.message != WM_QUIT;
    HANDLE handle = watched_;
    const DWORD woke = MsgWaitForMultipleObjectsEx(handle ? 1 : 0, handle ? &handle : nullptr, INFINITE,
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (handle && woke == WAIT_OBJECT_0) {
        // The handler itself may end the watch or start another.
        const std::function<void()> handler = onNews_;
        if (handler) Call(handler);
    }
    // No message yet: the loop looks at its end again, then waits anew.
    message = MSG{};
    return true;
}

void Win32UiHost::Loop(const std::function<bool()>& done) {
    MSG message;
    while (!ending_ && !done()) {
        renderer_.ReleaseRetired();
        if (!NextMessage(message)) {
            // Someone asked the thread to quit: the program ends normally.
            if (!ending_) ending_ = ProgramEnd{static_cast<int>(message.wParam)};
            break;
        }
        if (message.hwnd || message.message != WM_NULL) renderer_.Dispatch(message);
    }
    renderer_.ReleaseRetired();
}

void Win32UiHost::Watch(Watchable* source, std::function<void()> onNews) {
    const std::intptr_t handle = source ? source->SystemWaitHandle() : Watchable::kNoSystemWait;
    watched_ = handle == Watchable::kNoSystemWait ? nullptr : reinterpret_cast<HANDLE>(handle);
    onNews_ = watched_ ? std::move(onNews) : nullptr;
}

MessageResult Win32UiHost::ShowMessage(const MessageRequest& request) {
    ThrowIfEnding();
    const ButtonSet set = ButtonsOf(request.buttons);
    const std::wstring title = Wide(request.title.empty() ? std::string(kProgramTitle) : request.title);
    const std::wstring text = LineBreaks(Wide(request.text));
    // The box stands over the window of the form that shows it, and keeps
    // every other window of the program from taking input meanwhile.
    const int chosen =
        MessageBoxW(renderer_.TopWindow(), text.c_str(), title.c_str(),
                    set.style | IconStyle(request.icon) | DefaultButtonStyle(set, request.defaultButton) |
                        MB_TASKMODAL | MB_SETFOREGROUND);
    ThrowIfEnding();
    switch (chosen) {
        case IDOK:
            return MessageResult::Ok;
        case IDCANCEL:
            // Esc on a box with OK alone answers OK.
            return request.buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
        case IDYES:
            return MessageResult::Yes;
        case IDNO:
            return MessageResult::No;
        default:
            break;
    }
    return request.buttons == MessageButtons::Ok      ? MessageResult::Ok
           : request.buttons == MessageButtons::YesNo ? MessageResult::No
                                                      : MessageResult::Cancel;
}

void Win32UiHost::ProcessEvents() {
    ThrowIfEnding();
    MSG message;
    while (!ending_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            if (!ending_) ending_ = ProgramEnd{static_cast<int>(message.wParam)};
            break;
        }
        renderer_.Dispatch(message);
    }
    ThrowIfEnding();
}

void Win32UiHost::SetBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    renderer_.SetBusy(busy);
    if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    } else {
        // The window under the pointer sets its own cursor again.
        POINT at;
        if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
}

void Win32UiHost::ShowForm(Form& form) {
    ThrowIfEnding();
    renderer_.Attach(form);
    if (form.visible()) renderer_.Present(form);
}

void Win32UiHost::ShowModal(Form& form) {
    ThrowIfEnding();
    HWND owner = renderer_.TopWindow();
    HWND window = renderer_.Attach(form);
    if (!window || !form.visible()) return;
    // The form stays above the one that showed it, and neither that one nor
    // its owners take input until it hides.
    if (owner && owner != window)
        SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    const std::vector<HWND> disabled = OwnerChainOf(owner, window);
    for (HWND w : disabled) EnableWindow(w, FALSE);
    bool hidden = false;
    auto previous = renderer_.onFormHiding;
    renderer_.onFormHiding = [&](Form& hiding) {
        if (&hiding == &form && !hidden) {
            hidden = true;
            // Enabled again before the form hides, so that the activation
            // goes back to the owner and not to another program.
            for (HWND w : disabled) EnableWindow(w, TRUE);
        }
        if (previous) previous(hiding);
    };
    renderer_.Present(form);
    Loop([&] { return hidden || !form.visible(); });
    renderer_.onFormHiding = previous;
    if (!hidden) {
        for (HWND w : disabled) EnableWindow(w, TRUE);
    }
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    ThrowIfEnding();
}

void Win32UiHost::ShowHelp(const std::string& helpFile, int context) {
    ThrowIfEnding();
    if (!help_) help_ = std::make_unique<HelpWindow>(renderer_);
    help_->Show(helpFile, context, renderer_.TopWindow());
}

HWND Win32UiHost::helpWindow() const {
    return help_ ? help_->window() : nullptr;
}

std::wstring Win32UiHost::helpText() const {
    return help_ ? help_->text() : std::wstring();
}

std::optional<std::string> Win32UiHost::AskSaveFileName(const SaveFileRequest& request) {
    ThrowIfEnding();
    std::wstring file = Wide(request.fileName);
    file.resize(std::max<std::size_t>(file.size() + 1, 4096), L'\0');
    const std::wstring extension = Wide(request.extension);
    std::wstring filter = Wide(request.filterName) + L" (*." + extension + L")";
    filter.push_back(L'\0');
    filter += L"*." + extension;
    filter.push_back(L'\0');
    filter += L"All Files (*.*)";
    filter.push_back(L'\0');
    filter += L"*.*";
    filter.push_back(L'\0');
    const std::wstring folder = Wide(request.folder);
    const std::wstring title = Wide(request.title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = renderer_.TopWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    const SaveDialogAnswer answer = SaveDialog(&ofn);
    ThrowIfEnding();
    if (!answer.failure.empty()) {
        ShowMessage({kProgramTitle, answer.failure, MessageIcon::Stop, MessageButtons::Ok});
        return std::nullopt;
    }
    if (!answer.chosen) return std::nullopt;
    return Narrow(std::wstring(file.c_str()));
}

int Win32UiHost::Run(Form& mainForm) {
    if (ending_) return ending_->exitStatus;
    mainForm_ = &mainForm;
    mainHidden_ = false;
    if (mainForm.visible()) {
        ShowForm(mainForm);
        Loop([&] { return mainHidden_ || !mainForm.visible(); });
    }
    mainForm_ = nullptr;
    return ending_ ? ending_->exitStatus : 0;
}

}  // namespace schemagen
