/*
 * Stateless helpers that read access keys out of captions, convert lengths between twips and
 * pixels, and translate between characters, key strokes and shortcut texts. The two caption
 * functions read "&" in pairs from left to right and must agree on that, or the key shown would
 * differ from the key that works.
 */
#include "setup/ui/Text.h"

#include <cmath>

#include "setup/ui/Keys.h"

namespace schemagen {

int AccessKeyOf(std::string_view caption) {
    // Stops one short of the end, so a trailing "&" marks no key. "A && E&xit" skips the pair and
    // gives 'X'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return UpperCaseCharacter(static_cast<unsigned char>(caption[i + 1]));
    }
    return 0;
}

std::string WithoutAccessKeys(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A "&" at the very end has nothing to mark and is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

int UpperCaseCharacter(int cp) {
    return (cp >= 'a' && cp <= 'z') ? cp - 'a' + 'A' : cp;
}

int TwipsToPixels(int twips, double dotsPerInch) {
    // Rounds to the nearest pixel: 100 twips at 96 dpi are 6.67, so 7.
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

int PixelsToTwips(int pixels, double dotsPerInch) {
    return static_cast<int>(std::lround(pixels * 1440.0 / dotsPerInch));
}

KeyStroke KeyForCharacter(int character) {
    KeyStroke stroke;
    stroke.character = character;
    if (character >= 'a' && character <= 'z') {
        stroke.keyCode = character - 'a' + 'A';
    } else if (character >= 'A' && character <= 'Z') {
        stroke.keyCode = character;
        stroke.shift = shift::kShift;
    } else if ((character >= '0' && character <= '9') || character == key::kSpace ||
               character == key::kBack || character == key::kTab || character == key::kReturn ||
               character == key::kEscape) {
        stroke.keyCode = character;
    }
    // Other characters keep key code 0, which matches no shortcut, and are carried by the
    // character alone.
    return stroke;
}

std::string ShortcutText(const Shortcut& shortcut) {
    std::string text;
    if (!shortcut.IsSet()) return text;
    if (shortcut.shift & shift::kCtrl) text += "Ctrl+";
    if (shortcut.shift & shift::kAlt) text += "Alt+";
    if (shortcut.shift & shift::kShift) text += "Shift+";
    const int k = shortcut.keyCode;
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
        text += static_cast<char>(k);
    } else if (k >= key::kF1 && k < key::kF1 + 12) {
        text += 'F';
        // Counts from kF1: code 112 gives F1 and 123 gives F12.
        text += std::to_string(k - key::kF1 + 1);
    } else if (k == key::kDelete) {
        text += "Del";
    } else {
        text += "Key" + std::to_string(k);
    }
    return text;
}

}  // namespace schemagen
