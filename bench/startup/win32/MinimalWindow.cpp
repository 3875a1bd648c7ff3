// The yardstick of the Windows build: a bare Win32 window with a menu bar and
// one label, shown and painted once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "BareClass.h"

namespace {

// The program makes a hidden window with its menu bar and label, shows it and pumps messages until
// the first WM_PAINT lands here. Default painting runs before the report, and the flush is needed
// because _Exit leaves stdio buffers unwritten.
LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    // Must come before the first window is made, or a scaled display could stretch the 638 by 442
    // pixels.
    SetProcessDPIAware();
    RegisterBareClass(L"MinimalWindow", &Proc, 0);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HMENU bar = CreateMenu();
    // With MF_POPUP the id argument carries the submenu's handle.
    AppendMenuW(bar, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&File");
    HWND window = CreateWindowExW(0, L"MinimalWindow", L"Minimal", WS_OVERLAPPEDWINDOW, 0, 0, 638, 442,
                                  nullptr, bar, instance, nullptr);
    CreateWindowExW(0, L"STATIC", L"Hello", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window, nullptr,
                    instance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
