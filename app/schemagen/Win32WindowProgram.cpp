// The window program of the Windows build: the Win32 host in place of Qt's.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/schemagen/NativeStart.h"
#include "app/schemagen/WindowProgram.h"
#include "setup/platform/ProcessStart.h"
#include "setup/response/SaveAnswers.h"
#include "setup/startup/CommandLine.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/win32/Win32UiHost.h"
#include "setup/window/frmDbPrompt.h"

namespace schemagen {

namespace {

// Tells the start-up benchmark when the main window has been painted once:
// the window's procedure until then.
WNDPROC formProcedure = nullptr;
const std::function<void()>* onFirstPaint = nullptr;

LRESULT CALLBACK FirstPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(formProcedure, window, message, wParam, lParam);
    if (message == WM_PAINT && onFirstPaint) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formProcedure));
        (*std::exchange(onFirstPaint, nullptr))();
    }
    return result;
}

}  // namespace

int RunWindowProgram(int& argc, char** argv, const WindowProgramOptions& options) {
    // Places are scaled by the display's own dots per inch, not by the system
    // stretching a 96-dpi window (the manifest says so too).
    SetProcessDPIAware();
    // A console made for this program alone (started from Explorer) would
    // stand empty beside the window; one shared with a command prompt stays.
    DWORD consoleProcesses[2];
    if (GetConsoleProcessList(consoleProcesses, 2) == 1) FreeConsole();
    // The arguments before "--" as the system's UTF-16 command line has them
    // (argv holds them in the 8-bit code page), and those after it.
    std::vector<std::string> arguments = ProcessArguments(argc, argv);
    arguments.resize(std::min(arguments.size(), static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
    arguments.insert(arguments.end(), options.argumentsAfterOptions.begin(),
                     options.argumentsAfterOptions.end());
    const std::string commandLine = CommandLineFromArguments(arguments);

    SetupState state;
    NativeStart native(state, std::cerr);

    Win32UiHost host;
    // Every handle the model hands out is a real window's: the one it hands
    // to the merge program is its completion button's. The windows are made
    // when a handle is first asked for or their form is first shown.
    UiApp app(host, &host.renderer());
    frmDbPrompt window(app, state, native.Services(commandLine));
    OfferSaveAnswers(window, state);
    try {
        window.Show();
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    if (options.onFirstPaint) {
        if (HWND shown = host.renderer().WindowOf(window)) {
            onFirstPaint = &options.onFirstPaint;
            formProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(shown, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FirstPaint)));
            InvalidateRect(shown, nullptr, TRUE);
        }
    }
    return host.Run(window);
}

}  // namespace schemagen
