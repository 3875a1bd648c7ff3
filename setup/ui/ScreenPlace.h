#pragma once

#include <optional>

namespace schemagen {

// A rectangle of the screen in pixels; right and bottom lie just outside it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool Contains(const ScreenRect& other) const;
    bool Overlaps(const ScreenRect& other) const;
    bool operator==(const ScreenRect&) const = default;
};

// Where a window of `width` x `height` stands beside `other` without covering
// it, inside `area` (the screen's work area): to its right, to its left,
// below or above it, slid along that side to stay inside. It keeps its size on
// the first side with room for it; otherwise it takes the side with the most
// room, made as small as it must be, down to three fifths of its width and
// height (a help window stays readable). nullopt when no side has room even
// for that.
std::optional<ScreenRect> PlaceBeside(const ScreenRect& other, int width, int height, const ScreenRect& area);

}  // namespace schemagen
