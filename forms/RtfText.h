#pragma once

#include <string>

// Text in an RTF document as the bundled documents hold it: every character outside ASCII as a
// Unicode escape with a Windows-1250 fallback byte (a question mark where that code page has no
// such letter), and the backslash and the braces escaped. Plain C++, so that the build's
// document writer shares it with the program.
namespace RtfText {

// Appends one character of text; control characters other than the tab are dropped.
void appendChar(std::string &out, char32_t c);
// Text as a whole; line breaks become spaces.
std::string escaped(const std::u32string &text);

} // namespace RtfText
