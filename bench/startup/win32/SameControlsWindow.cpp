// The second yardstick of the Windows build: a bare Win32 program that makes
// the windows schemagen shows at its start, written the plain way (each
// control created with its final style, text and place, the dialog font
// set): the main window with its menu bar and its 41 controls. What it costs
// beyond the bare window is the system's own price of that many windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "BareClass.h"

namespace {

// Builds a dialog-like window from a table of controls measured in twips and ends the process once
// that window has painted. The entry point reads the screen's dpi first, since the font height and
// each Px conversion depend on it. It then registers the class, creates the hidden main window and
// lets MakeChildren walk the table in order, before showing the result. The message loop delivers
// the first WM_PAINT to Proc, which reports it and exits.
struct Child {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    const wchar_t* text;
    int left, top, width, height;  // twips
    int frame;                     // the index of the frame that holds it, or -1
};

constexpr DWORD kLabel = SS_LEFT | SS_NOTIFY;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
// LBS_NOINTEGRALHEIGHT keeps a list at the height the table gives; without it the system shrinks
// the box to a whole number of rows.
constexpr DWORD kList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
// The bit has the same value as WS_POPUP, so it has to be masked off before a style reaches
// CreateWindowExW, and no row can use it to ask for a popup.
constexpr DWORD kHidden = 0x80000000u;  // not shown (no window style of its own)

// The main window's controls, in tab order.
const Child kMain[] = {
    {L"STATIC", kLabel | SS_CENTER, 0, L"Zentrik &Application", 195, 405, 1215, 450, -1},
    {L"LISTBOX", kList | LBS_SORT, WS_EX_CLIENTEDGE, L"", 195, 930, 1245, 2595, -1},
    {L"BUTTON", kButton, 0, L"Add >>", 1770, 945, 975, 420, -1},
    {L"BUTTON", kButton, 0, L"Add All >>", 1770, 1500, 975, 405, -1},
    {L"BUTTON", kButton | WS_DISABLED, 0, L"<< Remove", 1770, 2550, 975, 435, -1},
    {L"STATIC", kLabel | SS_CENTER, 0, L"Loadwright &Scripts to Create", 3060, 420, 1290, 480, -1},
    {L"LISTBOX", kList | LBS_SORT, WS_EX_CLIENTEDGE, L"", 3075, 960, 1245, 2595, -1},
    {L"STATIC", kLabel, 0, L"Database Parameters", 4935, 675, 1530, 195, -1},
    {L"STATIC", kLabel, 0, L"Database DB File Name", 7080, 975, 1710, 195, -1},
    {L"STATIC", kLabel | SS_SUNKEN, 0, L"", 4635, 945, 2295, 285, -1},
    {L"STATIC", kLabel, 0, L"Database &Name", 7080, 1335, 1155, 195, -1},
    {L"EDIT", kEdit | WS_DISABLED, WS_EX_CLIENTEDGE, L"", 4635, 1305, 2300, 285, -1},
    {L"STATIC", kLabel, 0, L"Access &ID", 7080, 1695, 735, 195, -1},
    {L"EDIT", kEdit, WS_EX_CLIENTEDGE, L"", 4635, 1665, 2300, 285, -1},
    {L"STATIC", kLabel, 0, L"Access &Password", 7080, 2070, 1260, 195, -1},
    {L"EDIT", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, L"", 4635, 2025, 2300, 285, -1},
    {L"STATIC", kLabel, 0, L"&Connect ID", 7080, 2415, 2190, 195, -1},
    {L"EDIT", kEdit, WS_EX_CLIENTEDGE, L"", 4635, 2385, 2300, 285, -1},
    {L"STATIC", kLabel | kHidden, 0, L"", 7080, 2790, 1890, 195, -1},
    {L"EDIT", kEdit | kHidden, WS_EX_CLIENTEDGE, L"", 4635, 2730, 2300, 285, -1},
    {L"EDIT", kEdit | kHidden, WS_EX_CLIENTEDGE, L"", 4635, 3105, 2300, 285, -1},
    {L"EDIT", kEdit | kHidden, WS_EX_CLIENTEDGE, L"", 4635, 3480, 2300, 285, -1},
    {L"STATIC", kLabel | kHidden, 0, L"Inde&x Storage Group", 7080, 3165, 1470, 195, -1},
    {L"STATIC", kLabel | kHidden, 0, L"&Tablespace Storage Group", 7080, 3525, 1920, 195, -1},
    {L"STATIC", kLabel, 0, L"* This value is case sensitive.", 7080, 3915, 2235, 420, -1},
    {L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT, L"Database Type", 240, 4530, 1335, 945, -1},
    {L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, L"De&mo", 165, 225, 990, 330, 25},
    {L"BUTTON", BS_RADIOBUTTON, 0, L"S&ystem", 165, 525, 990, 330, 25},
    {L"BUTTON", BS_3STATE | WS_TABSTOP, 0, L"Merge DB Files", 2025, 4455, 1605, 390, -1},
    {L"BUTTON", BS_3STATE | WS_DISABLED | kHidden, 0, L"C&hain Application Scripts", 4170, 4455, 2160, 375, -1},
    {L"STATIC", kLabel, 0, L"Directory for &Output Scripts", 2040, 4890, 1905, 195, -1},
    {L"EDIT", kEdit, WS_EX_CLIENTEDGE, L"", 2040, 5145, 2685, 285, -1},
    {L"BUTTON", kButton, 0, L"...", 4725, 5145, 345, 315, -1},
    {L"STATIC", kLabel, 0, L"Directory for Generated &Log files", 5565, 4875, 2280, 195, -1},
    {L"EDIT", kEdit, WS_EX_CLIENTEDGE, L"", 5580, 5145, 2745, 285, -1},
    {L"BUTTON", kButton, 0, L"...", 8340, 5145, 345, 315, -1},
    {L"BUTTON", kButton | WS_DISABLED, 0, L"Create Scripts", 2040, 5700, 1600, 375, -1},
    {L"BUTTON", kButton, 0, L"Cancel", 3885, 5700, 1600, 375, -1},
    {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, L"", 195, 3810, 300, 195, -1},
    {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, L"", 3075, 3810, 210, 195, -1},
    {L"BUTTON", kButton | kHidden, 0, L"btnDAT", 8460, 5580, 885, 270, -1},
};

bool painted = false;

// DefDlgProcW stands in for DefWindowProcW, giving the window a dialog's behaviour; it relies on
// the extra window bytes reserved when the class is registered.
LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && !painted) {
        const LRESULT result = DefDlgProcW(window, message, wParam, lParam);
        painted = true;
        std::fputs("shown\n", stdout);
        // _Exit does not flush stdio, so without this a reader on a pipe could miss the line.
        std::fflush(stdout);
        std::_Exit(0);
        return result;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

int dpi = 96;
// An inch is 1440 twips, and MulDiv rounds to the nearest pixel: at 96 dpi 1215 twips give 81
// pixels, and 1600 give 107 (from 106.67).
int Px(int twips) {
    return MulDiv(twips, dpi, 1440);
}

// N is deduced from the table, so the array of handles always matches its number of rows.
template <std::size_t N>
void MakeChildren(HWND parent, const Child (&children)[N], HFONT font) {
    HWND made[N] = {};
    for (std::size_t i = 0; i < N; ++i) {
        const Child& c = children[i];
        // A frame must stand earlier in the table than the controls it holds, as its handle is
        // looked up here. Rows 26 and 27 name frame 25, the "Database Type" box, and their left of
        // 165 twips counts from that box, not from the window.
        HWND into = c.frame >= 0 ? made[c.frame] : parent;
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ((c.style & kHidden) ? 0 : WS_VISIBLE) | (c.style & ~kHidden);
        // For a child window the menu argument is its control id, here 100 plus the row: the first
        // control gets 100, the last of the 41 gets 140.
        made[i] = CreateWindowExW(c.exStyle, c.className, c.text, style, Px(c.left), Px(c.top), Px(c.width),
                                  Px(c.height), into, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                                  GetModuleHandleW(nullptr), nullptr);
        // Each control needs the font sent to it, as it does not take its parent's. The control
        // does not own the font, which must therefore outlive it.
        SendMessageW(made[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

}  // namespace

int main() {
    // Comes before the dpi is read; a process that is not DPI aware is told 96 whatever the
    // display's scale.
    SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    // A negative height asks for character height without internal leading. Eight points at 96 dpi
    // make 10.67 pixels, rounded to 11, so lfHeight is -11.
    lf.lfHeight = -MulDiv(8, dpi, 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);

    // DLGWINDOWEXTRA reserves the bytes in which DefDlgProcW keeps its own state for the window.
    RegisterBareClass(L"SameControlsWindow", &Proc, DLGWINDOWEXTRA);
    HINSTANCE instance = GetModuleHandleW(nullptr);

    HMENU bar = CreateMenu();
    for (const wchar_t* top : {L"&File", L"&Help"}) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"Item");
        AppendMenuW(bar, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), top);
    }
    // The table's coordinates are relative to the client area, so that is the size fixed here: 638
    // by 422 pixels at 96 dpi. AdjustWindowRectEx then adds borders, caption and one menu line,
    // moving left and top below zero, which is why the width and height are taken as differences.
    RECT main{0, 0, Px(9570), Px(6330)};
    AdjustWindowRectEx(&main, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CONTROLPARENT);
    // Made without WS_VISIBLE, so that all the children exist before the first paint.
    // WS_CLIPCHILDREN keeps the window's own painting off them.
    HWND window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, L"SameControlsWindow", L"Database Setup",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, main.right - main.left,
                                  main.bottom - main.top, nullptr, bar, instance, nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MakeChildren(window, kMain, font);

    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A nonzero result means the message has already been processed, dispatching included, so
        // passing it on would handle it twice.
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
