/*
 * Turns help topics stored as HTML resources into plain text and shows them in a top-level window
 * that is kept for reuse. A request runs from Show through HelpTopicText, which loads the resource
 * and strips its tags, into the read-only edit box. Closing only hides the window; the destructor
 * destroys it. The renderer lists the window from the end of the constructor until the destructor,
 * which gives it the dialog keys, so the renderer must outlive this object.
 */
#include "setup/ui/win32/Win32HelpWindow.h"

#include <optional>
#include <string>

#include "setup/ui/ScreenPlace.h"
#include "setup/ui/win32/Win32Binding.h"
#include "setup/ui/win32/Win32Resources.h"

namespace schemagen {

namespace {

constexpr int kCloseId = IDCANCEL;

std::string TopicSource(int context) {
    HMODULE module = ProgramInstance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kHelpTopicResourceBase + context),
                                MAKEINTRESOURCEW(10));  // RT_RCDATA
    // Zero and negative contexts are no topic, even if the sum with the base happens to hit
    // another resource.
    if (context <= 0 || !found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    // Resource data carries no terminating zero, so the length comes from SizeofResource; the
    // memory belongs to the module and is not freed.
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

// Headings and paragraphs end their lines; entities are the four the topics use.
std::string PlainText(const std::string& html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            // An unclosed tag ends the text: the rest of the source is dropped.
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            for (char& t : tag) t = static_cast<char>(t >= 'A' && t <= 'Z' ? t - 'A' + 'a' : t);
            // The whole text between the brackets must match, so other tags, and these with
            // attributes, leave nothing behind.
            if (tag == "/h2" || tag == "/h3" || tag == "/p" || tag == "hr") out += "\r\n\r\n";
            if (tag == "br") out += "\r\n";
            i = end + 1;
        } else if (c == '&') {
            static const std::pair<const char*, char> kEntities[] = {
                {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}, {"&quot;", '"'}};
            bool matched = false;
            for (const auto& [name, ch] : kEntities) {
                // An entity is decoded once, because i moves past it: "&amp;lt;" gives "&" and
                // then the plain characters "lt;".
                if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += ch;
                    i += std::char_traits<char>::length(name);
                    matched = true;
                    break;
                }
            }
            if (!matched) out += html[i++];
        } else if (c == '\n' || c == '\r') {
            // The source's line breaks are blanks inside a paragraph.
            if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    // No blank at the start of a line.
    std::string clean;
    // Indentation in the source arrives here as blanks: "</p>", a newline and two spaces before
    // "<p>Next" leave two blanks ahead of "Next", and both go. Blanks further along a line stay,
    // even several in a row.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == ' ' && (clean.empty() || clean.back() == '\n')) continue;
        clean += out[i];
    }
    return clean;
}

const wchar_t* HelpClass(WNDPROC proc) {
    // The static registers the class on the first call only; a later call gets the same name
    // whatever proc it passes.
    static const wchar_t* const name = RegisterDialogClass(L"SchemagenHelp", proc);
    return name;
}

}  // namespace

std::wstring HelpTopicText(int context) {
    const std::string source = TopicSource(context);
    return source.empty() ? std::wstring() : Wide(PlainText(source));
}

HelpWindow::HelpWindow(Win32Renderer& renderer) : renderer_(renderer) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading: 8 points at 96 dpi
    // give 10.67, rounded to -11.
    lf.lfHeight = -MulDiv(8, dpi, 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    font_ = CreateFontIndirectW(&lf);
    size_ = {MulDiv(520, dpi, 96), MulDiv(420, dpi, 96)};
    // Passing this lets Proc find the object from WM_NCCREATE on; messages sent during this call
    // arrive while text_ is still null.
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, HelpClass(&HelpWindow::Proc),
                              L"Database Setup Help", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, size_.cx, size_.cy, nullptr, nullptr, ProgramInstance(), this);
    text_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
        0, 0, window_, nullptr, ProgramInstance(), nullptr);
    close_ = CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                             0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)),
                             ProgramInstance(), nullptr);
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(close_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // The children were made without a size, and Proc skips a WM_SIZE that comes before text_ is
    // set.
    Layout();
    renderer_.AddDialogWindow(window_);
}

HelpWindow::~HelpWindow() {
    renderer_.RemoveDialogWindow(window_);
    if (IsWindow(window_)) DestroyWindow(window_);
    // The font goes after the window, whose child controls use it until they are destroyed.
    DeleteObject(font_);
}

void HelpWindow::Layout() {
    RECT r;
    GetClientRect(window_, &r);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    const int margin = MulDiv(8, dpi, 96);
    const int buttonWidth = MulDiv(75, dpi, 96);
    const int buttonHeight = MulDiv(23, dpi, 96);
    // Three margins: above the box, between box and button, and below the button. At 96 dpi a
    // client area 380 high leaves the box 380 - 24 - 23 = 333, and the button starts at 349, 8
    // below the box.
    MoveWindow(text_, margin, margin, r.right - 2 * margin, r.bottom - 3 * margin - buttonHeight, TRUE);
    MoveWindow(close_, r.right - margin - buttonWidth, r.bottom - margin - buttonHeight, buttonWidth,
               buttonHeight, TRUE);
}

LRESULT CALLBACK HelpWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HelpWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_SIZE:
            if (self && self->text_) self->Layout();
            return 0;
        case WM_COMMAND:
            // Close, and Esc through the dialog manager.
            if (LOWORD(wParam) == kCloseId) ShowWindow(window, SW_HIDE);
            return 0;
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

void HelpWindow::Show(const std::string& helpFile, int context, HWND asking) {
    std::wstring topic = HelpTopicText(context);
    if (topic.empty()) topic = L"The help has no topic " + std::to_wstring(context) + L".\r\n\r\n";
    topic += L"Help file: " + Wide(helpFile) + L", topic " + std::to_wstring(context);
    SetWindowTextW(text_, topic.c_str());
    // Placed while still hidden, so the window does not appear in one spot and jump to another.
    if (!IsWindowVisible(window_) && asking) MoveBeside(asking);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(text_);
    // The dialog manager selects a box's whole text when it gives it the
    // focus, which would show the topic's end: the caret at its start.
    SendMessageW(text_, EM_SETSEL, 0, 0);
    SendMessageW(text_, EM_SCROLLCARET, 0, 0);
}

void HelpWindow::MoveBeside(HWND asking) {
    RECT other;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(asking, &other) ||
        !GetMonitorInfoW(MonitorFromWindow(asking, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const auto toScreen = [](const RECT& r) {
        return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    // size_ is the full size, not the present one, so a window once made smaller for lack of room
    // can grow back. rcWork leaves out the taskbar.
    const std::optional<ScreenRect> at =
        PlaceBeside(toScreen(other), size_.cx, size_.cy, toScreen(monitor.rcWork));
    if (!at) {
        // No side has room: where the system puts it, but whole again after
        // a showing that made it smaller.
        SetWindowPos(window_, nullptr, 0, 0, size_.cx, size_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    SetWindowPos(window_, nullptr, at->left, at->top, at->width, at->height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring HelpWindow::text() const {
    return WindowText(text_);
}

}  // namespace schemagen
