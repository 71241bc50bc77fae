#include "forms/RtfText.h"

#include <cstdio>

namespace RtfText {

namespace {

struct Fallback {
    char32_t code;
    unsigned char byte;
};

// Windows-1250 bytes of the characters our documents use beyond ASCII.
constexpr Fallback cp1250[] = {
    {U'ą', 0xB9}, {U'ć', 0xE6},      {U'ę', 0xEA}, {U'ł', 0xB3}, {U'ń', 0xF1}, {U'ó', 0xF3},
    {U'ś', 0x9C}, {U'ź', 0x9F},      {U'ż', 0xBF}, {U'Ą', 0xA5}, {U'Ć', 0xC6}, {U'Ę', 0xCA},
    {U'Ł', 0xA3}, {U'Ń', 0xD1},      {U'Ó', 0xD3}, {U'Ś', 0x8C}, {U'Ź', 0x8F}, {U'Ż', 0xAF},
    {U'„', 0x84}, {U'”', 0x94},      {U'“', 0x93}, {U'’', 0x92}, {U'–', 0x96}, {U'—', 0x97},
    {U'…', 0x85}, {U'•', 0x95},      {U'§', 0xA7}, {U'°', 0xB0}, {U'×', 0xD7}, {U'«', 0xAB},
    {U'»', 0xBB}, {U'\u00A0', 0xA0}, {U'é', 0xE9}, {U'ü', 0xFC}, {U'ö', 0xF6}, {U'ä', 0xE4},
};

void appendEscape(std::string &out, unsigned unit) {
    out += "\\u";
    out += std::to_string(static_cast<int>(static_cast<short>(static_cast<unsigned short>(unit))));
}

void appendUnicode(std::string &out, char32_t c) {
    if (c > 0xFFFF) {
        const unsigned v = static_cast<unsigned>(c) - 0x10000;
        appendEscape(out, 0xD800 + (v >> 10));
        out += '?';
        appendEscape(out, 0xDC00 + (v & 0x3FF));
        out += '?';
        return;
    }
    unsigned char fallback = '?';
    for (const auto &f : cp1250) {
        if (f.code == c)
            fallback = f.byte;
    }
    appendEscape(out, static_cast<unsigned>(c));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\'%02x", fallback);
    out += hex;
}

} // namespace

void appendChar(std::string &out, char32_t c) {
    if (c == U'\\' || c == U'{' || c == U'}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c == U'\t') {
        out += "\\tab ";
    } else if (c < 0x20) {
        return;
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        appendUnicode(out, c);
    }
}

std::string escaped(const std::u32string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char32_t c : text)
        appendChar(out, c == U'\n' || c == U'\r' ? U' ' : c);
    return out;
}

} // namespace RtfText
