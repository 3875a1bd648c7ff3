#include "setup/scripts/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace schemagen {
namespace {

constexpr std::string_view kBlockStart = "set insert_data_once";
constexpr std::string_view kBlockEnd = "import *";

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The first CR or LF in [p, q), or q. Looked for a step at a time, so that a
// line without any LF costs no more than its own length.
const char* FindLineEnd(const char* p, const char* q) {
    constexpr std::size_t kStep = 4096;
    while (p < q) {
        const std::size_t n = std::min(static_cast<std::size_t>(q - p), kStep);
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        const auto* cr =
            static_cast<const char*>(std::memchr(p, '\r', lf ? static_cast<std::size_t>(lf - p) : n));
        if (cr) return cr;
        if (lf) return lf;
        p += n;
    }
    return q;
}

// Looks for the marker's rarest byte first (the last one that is not a
// letter or a blank, as in "import *"), which the data lines between the
// markers seldom hold, so most of a block is passed at memchr's speed.
const char* Find(const char* p, const char* q, std::string_view marker) {
    std::size_t anchor = marker.size() - 1;
    while (anchor > 0 &&
           (std::isalpha(static_cast<unsigned char>(marker[anchor])) || marker[anchor] == ' ')) {
        --anchor;
    }
    const char* from = p + anchor;
    while (from < q) {
        const auto* at =
            static_cast<const char*>(std::memchr(from, marker[anchor], static_cast<std::size_t>(q - from)));
        if (!at) return nullptr;
        const char* start = at - anchor;
        if (static_cast<std::size_t>(q - start) >= marker.size() &&
            std::memcmp(start, marker.data(), marker.size()) == 0) {
            return start;
        }
        from = at + 1;
    }
    return nullptr;
}

// The start of the line that holds `at`, looked for no further back than p.
const char* LineStartBefore(const char* p, const char* at) {
    while (at > p && !IsLineEnd(at[-1])) --at;
    return at;
}

// The start of the last line that begins in [p, q) and whose next line
// would begin only at q or later: every line before it is followed by
// another one inside the window. A line end at q's very edge leaves its line
// open, since what follows (an LF after a CR, or the end of the file) is not
// yet known.
const char* LastLineStart(const char* p, const char* q) {
    const char* at = LineStartBefore(p, q);
    if (at == p || at < q) return at;
    --at;  // the window ends with a line end: back over it, to its line's start
    if (*at == '\n' && at > p && at[-1] == '\r') --at;
    return LineStartBefore(p, at);
}

// Whether every line end in the whole lines of `text` is CR LF, so that they
// can be copied as they are: every LF stands right after a CR, and every CR
// right before an LF. Compared 16 bytes at a time, with the compiler's
// vectors, since this looks at every byte the script copies.
bool OnlyCrLfEnds(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == '\n' || text.back() == '\r') return false;
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 1;
    Bytes odd{};
    for (; i + sizeof(Bytes) <= n; i += sizeof(Bytes)) {
        Bytes here;
        Bytes before;
        std::memcpy(&here, p + i, sizeof here);
        std::memcpy(&before, p + i - 1, sizeof before);
        odd |= (here == '\n') ^ (before == '\r');
    }
    unsigned char any = 0;
    for (std::size_t lane = 0; lane < sizeof(Bytes); ++lane) any |= odd[lane];
    for (; i < n; ++i) any |= static_cast<unsigned char>((p[i] == '\n') != (p[i - 1] == '\r'));
    return any == 0;
}

}  // namespace

InputScriptReader::InputScriptReader(PositionalInput& file, std::span<char> block)
    : file_(file), block_(block) {
    if (block_.size() < kSmallestBlock) error_ = {ENOMEM, std::strerror(ENOMEM)};
}

bool InputScriptReader::Fail(const FileError& error) {
    if (!failed()) error_ = error;
    return false;
}

bool InputScriptReader::Fill(std::uint64_t from) {
    std::size_t kept = 0;
    if (from >= windowOffset_ && from <= WindowEnd()) {
        kept = static_cast<std::size_t>(WindowEnd() - from);
        std::memmove(block_.data(), block_.data() + (from - windowOffset_), kept);
    } else {
        windowAtEnd_ = false;
    }
    windowOffset_ = from;
    windowSize_ = kept;
    while (!windowAtEnd_ && windowSize_ < block_.size()) {
        const auto got = file_.ReadAt(WindowEnd(), block_.data() + windowSize_, block_.size() - windowSize_);
        if (!got) return Fail(file_.error());
        if (*got == 0) windowAtEnd_ = true;
        windowSize_ += *got;
    }
    return true;
}

bool InputScriptReader::Refill() {
    if (position_ < windowOffset_ || position_ > WindowEnd()) return Fill(position_);
    if (windowAtEnd_ || WindowEnd() - position_ >= block_.size() / 2) return true;
    return Fill(position_);
}

void InputScriptReader::CopyLines(std::string_view lines, ScriptSink& sink) {
    if (OnlyCrLfEnds(lines)) {
        sink.Copy(lines);
        return;
    }
    const char* p = lines.data();
    const char* const q = p + lines.size();
    while (p < q) {
        const char* end = FindLineEnd(p, q);
        sink.Copy({p, static_cast<std::size_t>(end - p)});
        sink.Copy("\r\n");
        if (end == q) break;  // whole lines only are handed in; this guards the read below
        p = end + 1;
        if (*end == '\r' && p < q && *p == '\n') ++p;
    }
}

bool InputScriptReader::Settle(std::uint64_t start, std::string_view marker, Line& line) {
    line = Line{start, start, start, false, false};
    // A marker that two windows share is seen whole in the second.
    const std::uint64_t overlap = marker.empty() ? 0 : marker.size() - 1;
    std::uint64_t scan = start;  // where the line end is looked for
    for (;;) {
        const std::uint64_t from = std::max(start, scan - std::min(scan, overlap));
        if (from < windowOffset_ || (scan >= WindowEnd() && !windowAtEnd_)) {
            if (!Fill(from)) return false;
        }
        const char* w = block_.data();
        const char* s = w + (scan - windowOffset_);
        const char* q = w + windowSize_;
        if (s >= q) {  // the file ends inside the line
            line.contentEnd = line.next = scan;
            return true;
        }
        const char* end = FindLineEnd(s, q);
        if (!marker.empty() && !line.holdsMarker) {
            line.holdsMarker = Find(w + (from - windowOffset_), end, marker) != nullptr;
        }
        if (end == q) {
            scan = WindowEnd();
            continue;
        }
        line.contentEnd = windowOffset_ + static_cast<std::uint64_t>(end - w);
        line.next = line.contentEnd + 1;
        if (*end == '\r') {
            if (end + 1 < q) {
                if (end[1] == '\n') ++line.next;
            } else if (windowAtEnd_) {
                return true;
            } else {
                // Whether an LF follows the CR is in the next part of the file.
                if (!Fill(line.contentEnd)) return false;
                if (windowSize_ > 1 && block_[1] == '\n') ++line.next;
            }
        }
        break;
    }
    if (line.next >= windowOffset_ && line.next < WindowEnd()) {
        line.hasNext = true;
    } else if (!windowAtEnd_) {
        if (!Fill(line.next)) return false;
        line.hasNext = windowSize_ > 0;
    }
    return true;
}

bool InputScriptReader::CopyRange(std::uint64_t from, std::uint64_t to, ScriptSink& sink) {
    while (from < to) {
        if (from < windowOffset_ || from >= WindowEnd()) {
            if (!Fill(from)) return false;
            // The file is shorter than when the line was read.
            if (windowSize_ == 0) return Fail({EIO, std::strerror(EIO)});
        }
        const auto n = static_cast<std::size_t>(std::min(to, WindowEnd()) - from);
        sink.Copy({block_.data() + (from - windowOffset_), n});
        from += n;
    }
    return true;
}

bool InputScriptReader::SkipToLineWith(std::string_view marker) {
    for (;;) {
        if (!Refill()) return false;
        const char* w = block_.data();
        const char* p = w + (position_ - windowOffset_);
        const char* q = w + windowSize_;
        if (const char* at = Find(p, q, marker)) {
            position_ = windowOffset_ + static_cast<std::uint64_t>(LineStartBefore(p, at) - w);
            return true;
        }
        if (windowAtEnd_) {
            position_ = WindowEnd();
            return false;
        }
        // The lines that end inside the window hold no marker.
        const char* last = LastLineStart(p, q);
        if (last > p) {
            position_ = windowOffset_ + static_cast<std::uint64_t>(last - w);
        } else if (p > w) {
            if (!Fill(position_)) return false;
        } else {
            // One line fills the whole block.
            Line line;
            if (!Settle(position_, marker, line)) return false;
            if (line.holdsMarker) return true;
            position_ = line.next;
        }
    }
}

bool InputScriptReader::CopyUntilLineWith(std::string_view marker, ScriptSink& sink) {
    for (;;) {
        // Nothing more can reach the script; the writer reports the sink's error.
        if (sink.failed()) return true;
        if (!Refill()) return false;
        const char* w = block_.data();
        const char* p = w + (position_ - windowOffset_);
        const char* q = w + windowSize_;
        if (const char* at = Find(p, q, marker)) {
            const char* start = LineStartBefore(p, at);
            CopyLines({p, static_cast<std::size_t>(start - p)}, sink);
            Line line;
            if (!Settle(windowOffset_ + static_cast<std::uint64_t>(start - w), {}, line)) return false;
            position_ = line.next;
            return true;
        }
        // Every line that another line follows inside the window.
        const char* last = LastLineStart(p, q);
        CopyLines({p, static_cast<std::size_t>(last - p)}, sink);
        position_ = windowOffset_ + static_cast<std::uint64_t>(last - w);
        if (windowAtEnd_) {
            // What is left is the script's last line, which no line follows.
            position_ = WindowEnd();
            return true;
        }
        if (last > p) continue;
        if (p > w) {
            if (!Fill(position_)) return false;
            continue;
        }
        // One line fills the whole block: it is looked at whole first, then
        // copied in pieces unless it ends the block or the script.
        Line line;
        if (!Settle(position_, marker, line)) return false;
        position_ = line.next;
        if (line.holdsMarker || !line.hasNext) return true;
        if (!CopyRange(line.start, line.contentEnd, sink)) return false;
        sink.Copy("\r\n");
    }
}

bool InputScriptReader::CopyImportBlock(ScriptSink& sink) {
    if (failed()) return false;
    if (!SkipToLineWith(kBlockStart)) return !failed();
    // The line that opens the block is written whatever it holds, when a line follows it.
    Line first;
    if (!Settle(position_, {}, first)) return false;
    position_ = first.next;
    if (!first.hasNext) return true;
    if (!CopyRange(first.start, first.contentEnd, sink)) return false;
    sink.Copy("\r\n");
    return CopyUntilLineWith(kBlockEnd, sink);
}

}  // namespace schemagen
