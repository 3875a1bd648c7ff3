#include "setup/ui/ScreenPlace.h"

#include <algorithm>

namespace schemagen {

bool ScreenRect::Contains(const ScreenRect& other) const {
    return other.left >= left && other.top >= top && other.right() <= right() && other.bottom() <= bottom();
}

bool ScreenRect::Overlaps(const ScreenRect& other) const {
    return other.left < right() && left < other.right() && other.top < bottom() && top < other.bottom();
}

namespace {

int Within(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

enum class Where { Right, Left, Below, Above };

// The room on one side of `other` inside `area`.
struct Side {
    Where where;
    ScreenRect room;
};

}  // namespace

std::optional<ScreenRect> PlaceBeside(const ScreenRect& other, int width, int height, const ScreenRect& area) {
    const Side sides[] = {
        {Where::Right, {other.right(), area.top, area.right() - other.right(), area.height}},
        {Where::Left, {area.left, area.top, other.left - area.left, area.height}},
        {Where::Below, {area.left, other.bottom(), area.width, area.bottom() - other.bottom()}},
        {Where::Above, {area.left, area.top, area.width, other.top - area.top}},
    };
    // In a room, the window stands against `other`, level with it as far as
    // the room lets it.
    const auto placeIn = [&](const Side& side, int w, int h) {
        const ScreenRect& room = side.room;
        switch (side.where) {
            case Where::Right:
                return ScreenRect{room.left, Within(other.top, room.top, room.bottom() - h), w, h};
            case Where::Left:
                return ScreenRect{room.right() - w, Within(other.top, room.top, room.bottom() - h), w, h};
            case Where::Below:
                return ScreenRect{Within(other.left, room.left, room.right() - w), room.top, w, h};
            case Where::Above:
                break;
        }
        return ScreenRect{Within(other.left, room.left, room.right() - w), room.bottom() - h, w, h};
    };
    for (const Side& side : sides) {
        if (side.room.width >= width && side.room.height >= height) return placeIn(side, width, height);
    }
    const int leastWidth = width * 3 / 5;
    const int leastHeight = height * 3 / 5;
    const Side* roomiest = nullptr;
    long most = 0;
    for (const Side& side : sides) {
        const int w = std::min(width, side.room.width);
        const int h = std::min(height, side.room.height);
        if (w < leastWidth || h < leastHeight) continue;
        if (static_cast<long>(w) * h > most) {
            most = static_cast<long>(w) * h;
            roomiest = &side;
        }
    }
    if (!roomiest) return std::nullopt;
    return placeIn(*roomiest, std::min(width, roomiest->room.width), std::min(height, roomiest->room.height));
}

}  // namespace schemagen
