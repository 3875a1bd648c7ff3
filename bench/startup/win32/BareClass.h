// The window class of the start-up yardsticks: the system's arrow, the
// dialog face colour, nothing else.
#pragma once

#include <windows.h>

inline void RegisterBareClass(const wchar_t* name, WNDPROC proc, int windowExtra) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowExtra;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}
