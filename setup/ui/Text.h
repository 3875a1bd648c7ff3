#pragma once

#include <string>
#include <string_view>

namespace schemagen {

// The access key of a caption: the letter behind a single "&", in upper case
// ("&&" is a plain ampersand); 0 when the caption has none.
int AccessKeyOf(std::string_view caption);
// The caption as it reads on the screen: single "&" removed, "&&" as "&".
std::string WithoutAccessKeys(std::string_view caption);

// Upper case of ASCII letters; every other character is kept.
int UpperCaseCharacter(int codePoint);

// Twips (1/1440 inch) to pixels at a screen's dots per inch: 15 twips a pixel
// at 96 dpi.
int TwipsToPixels(int twips, double dotsPerInch);
int PixelsToTwips(int pixels, double dotsPerInch);

}  // namespace schemagen
