// The yardstick of the Windows build: a bare Win32 window with a menu bar and
// one label, shown and painted once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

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
    SetProcessDPIAware();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"MinimalWindow";
    RegisterClassW(&wc);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&File");
    HWND window = CreateWindowExW(0, L"MinimalWindow", L"Minimal", WS_OVERLAPPEDWINDOW, 0, 0, 638, 442,
                                  nullptr, bar, wc.hInstance, nullptr);
    CreateWindowExW(0, L"STATIC", L"Hello", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window, nullptr,
                    wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
