#pragma once

// Names for the cases of a parameterized test that are given by a text (a
// pattern, a line of input): CTest's list then says which case failed.

#include <string>
#include <string_view>
#include <utility>

namespace schemagen::testing {

// The text as a test name: letters and digits as they are, a blank as "_",
// each other character as a word ("#count" is "Hash_count", "*.sq?" is
// "Star_Dot_sq_Qmark"), a byte without a word as x and its hex value; an
// empty text is "Empty". (Two texts may meet in one name, such as "a #b" and
// "a#b"; GoogleTest refuses a suite whose names repeat.)
inline std::string SpelledName(std::string_view text) {
    if (text.empty()) return "Empty";
    static constexpr std::pair<char, std::string_view> kWords[] = {
        {'#', "Hash"},      {'.', "Dot"},        {'*', "Star"},        {'?', "Qmark"},
        {'/', "Slash"},     {'\\', "Backslash"}, {':', "Colon"},       {';', "Semicolon"},
        {',', "Comma"},     {'\'', "Quote"},     {'"', "DoubleQuote"}, {'`', "Backquote"},
        {'(', "Open"},      {')', "Close"},      {'[', "OpenBracket"}, {']', "CloseBracket"},
        {'{', "OpenBrace"}, {'}', "CloseBrace"}, {'+', "Plus"},        {'=', "Equals"},
        {'-', "Dash"},      {'_', "Underscore"}, {'@', "At"},          {'$', "Dollar"},
        {'%', "Percent"},   {'&', "Ampersand"},  {'!', "Bang"},        {'<', "Less"},
        {'>', "Greater"},   {'|', "Bar"},        {'~', "Tilde"},       {'^', "Caret"},
    };
    std::string name;
    bool afterWord = false;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            if (afterWord) name += '_';
            name += c;
            afterWord = false;
            continue;
        }
        if (c == ' ') {
            name += '_';
            afterWord = false;
            continue;
        }
        std::string word;
        for (const auto& [character, spelled] : kWords) {
            if (character == c) word = spelled;
        }
        if (word.empty()) {
            constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            word = std::string("x") + kHex[byte >> 4] + kHex[byte & 0xF];
        }
        if (!name.empty() && name.back() != '_') name += '_';
        name += word;
        afterWord = true;
    }
    return name;
}

}  // namespace schemagen::testing
