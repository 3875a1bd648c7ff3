#include "setup/platform/win32/ConsoleText.h"

#include <algorithm>

#include "setup/platform/win32/Utf16.h"

namespace schemagen::win32 {
namespace {

// How many bytes of text end in whole UTF-8 sequences: a lead byte near the
// end whose sequence has not all its bytes yet is left out, with them.
std::size_t WholeSequencesLength(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(size, 3); ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// Small enough for every console; never between the two halves of a pair.
constexpr std::size_t kChunk = 8192;

bool WriteWhole(HANDLE console, const std::wstring& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t count = std::min(kChunk, text.size() - done);
        if (done + count < text.size() && IS_HIGH_SURROGATE(text[done + count - 1])) --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + done, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

std::optional<HANDLE> StandardConsole(DWORD standardHandle) {
    const HANDLE handle = ::GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) return std::nullopt;
    return handle;
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    pending_ += traits_type::to_char_type(c);
    return c;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
}

int ConsoleTextBuffer::sync() {
    return WriteOut(false) ? 0 : -1;
}

bool ConsoleTextBuffer::WriteOut(bool all) {
    const std::size_t whole = all ? pending_.size() : WholeSequencesLength(pending_);
    if (whole == 0) return true;
    const bool written = WriteWhole(console_, Widen(std::string_view(pending_).substr(0, whole)));
    pending_.erase(0, whole);
    return written;
}

}  // namespace schemagen::win32
