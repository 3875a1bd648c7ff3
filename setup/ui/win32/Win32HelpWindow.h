#pragma once

#include <windows.h>

#include <string>

namespace schemagen {

class Win32Renderer;

// The program's own help window: the topic at the context asked for, as
// plain text in a read-only box, with a Close button (Esc closes it too). It
// belongs to no form, so a modal form leaves it usable.
class HelpWindow {
public:
    explicit HelpWindow(Win32Renderer& renderer);
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    // Shows the topic, with the keyboard in it (the keys scroll it). A help
    // window that comes up stands beside the window that asked for it, not
    // over its buttons; one already shown stays where it is.
    void Show(const std::string& helpFile, int context, HWND asking);
    HWND window() const { return window_; }
    std::wstring text() const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Layout();
    void MoveBeside(HWND asking);

    Win32Renderer& renderer_;
    HWND window_ = nullptr;
    HWND text_ = nullptr;
    HWND close_ = nullptr;
    HFONT font_ = nullptr;
    // The window's size when it has the room.
    SIZE size_{0, 0};
};

// A help topic's text as the help window shows it: the topic of our own
// (HTML) with its tags taken out, headings and paragraphs on lines of their
// own; empty when there is no such topic.
std::wstring HelpTopicText(int context);

}  // namespace schemagen
