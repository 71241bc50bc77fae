// Build step: turns one plain-text document source into an RTF file that word processors
// open and edit.
//
//   txt2rtf SOURCE.txt OUTPUT.rtf
//
// The source is UTF-8 (a leading byte-order mark is skipped). Its markup, line by line:
//
//   first non-empty line   the title: bold, centred, larger
//   "## text"              a section heading: bold, with space above
//   ">> text"              a paragraph aligned to the right (place and date)
//   "^^ text"              a centred paragraph
//   "~~ text"              small italic print (legal basis, instructions for filling in)
//   "- text"               a bulleted list item
//   "<> left || right"     one line with "left" at the left margin and "right" at the right
//                          margin (signature lines and their captions)
//   "| a | b | c |"        a table row; consecutive rows form one table whose first row is
//                          the header (bold); column widths follow the header texts' lengths
//   empty line             an empty paragraph
//   anything else          a plain paragraph
//
// Fields to fill in are runs of dots. A run of 30 or more dots that ends a line (a plain
// paragraph or a list item) becomes a dotted tab leader reaching the right margin; any other
// run is cut to 40 dots, so that no field is wider than a line.
//
// A value the program fills in from its records is a field name in guillemets, a group and a
// name of ASCII letters joined by a dot («Pracownik.NazwiskoImie»). It is written as the text it
// is, so the blank document shows it and the program finds it in the RTF.
//
// Every character outside ASCII is written as a Unicode escape with a Windows-1250 fallback
// byte, so the Polish letters survive in every reader; the superscript digits of article
// numbers (art. 22¹) become real superscripts.
#include "forms/RtfText.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int textWidth = 9638; // A4 (11906 twips) less two margins of 2 cm (1134 twips)
constexpr int maxDots = 40;     // a longer run of dots is cut to this length...
constexpr int leaderDots = 30;  // ...unless it ends the line and is at least this long

// A field to fill in at the end of a line becomes a dotted tab leader to the right margin,
// so it never wraps onto a line of its own. Returns the text before the dots, and whether
// a leader replaces them.
std::pair<std::u32string, bool> splitLeader(std::u32string text) {
    while (!text.empty() && text.back() == U' ')
        text.pop_back();
    std::size_t dots = 0;
    while (dots < text.size() && text[text.size() - 1 - dots] == U'.')
        ++dots;
    if (dots < static_cast<std::size_t>(leaderDots))
        return {text, false};
    text.resize(text.size() - dots);
    return {text, true};
}

int superscriptDigit(char32_t c) {
    switch (c) {
    case U'¹':
        return 1;
    case U'²':
        return 2;
    case U'³':
        return 3;
    case U'⁰':
        return 0;
    default:
        if (c >= U'⁴' && c <= U'⁹')
            return static_cast<int>(c - U'⁴') + 4;
        return -1;
    }
}

// Decodes UTF-8; returns false on a malformed sequence.
bool decodeUtf8(const std::string &in, std::u32string &out) {
    for (std::size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= in.size() + (extra == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(in[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cont & 0x3F);
        }
        out += c;
        i += 1 + extra;
    }
    return true;
}

void writeChar(std::ostream &os, char32_t c) {
    std::string escaped;
    RtfText::appendChar(escaped, c);
    os << escaped;
}

// Writes text with RTF escapes.
void writeText(std::ostream &os, const std::u32string &text) {
    int dots = 0;
    for (char32_t c : text) {
        dots = c == U'.' ? dots + 1 : 0;
        if (dots > maxDots)
            continue;
        if (const int digit = superscriptDigit(c); digit >= 0)
            os << "{\\super " << digit << '}';
        else
            writeChar(os, c);
    }
}

bool startsWith(const std::u32string &s, const std::u32string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::u32string trim(const std::u32string &s) {
    const auto first = s.find_first_not_of(U" \t");
    if (first == std::u32string::npos)
        return {};
    const auto last = s.find_last_not_of(U" \t");
    return s.substr(first, last - first + 1);
}

std::vector<std::u32string> splitCells(const std::u32string &line) {
    std::u32string body = trim(line);
    if (!body.empty() && body.front() == U'|')
        body.erase(0, 1);
    if (!body.empty() && body.back() == U'|')
        body.pop_back();
    std::vector<std::u32string> cells;
    std::size_t start = 0;
    while (true) {
        const auto bar = body.find(U'|', start);
        cells.push_back(trim(body.substr(start, bar == std::u32string::npos ? bar : bar - start)));
        if (bar == std::u32string::npos)
            break;
        start = bar + 1;
    }
    return cells;
}

void writeTable(std::ostream &os, const std::vector<std::u32string> &rows) {
    const auto header = splitCells(rows.front());
    std::vector<int> weights;
    int total = 0;
    for (const auto &cell : header) {
        int w = static_cast<int>(cell.size());
        w = w < 4 ? 4 : (w > 30 ? 30 : w);
        weights.push_back(w);
        total += w;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto cells = splitCells(rows[r]);
        cells.resize(header.size());
        os << "\\trowd\\trgaph70\\trleft0\\trrh420";
        if (r == 0)
            os << "\\trhdr";
        int edge = 0;
        int used = 0;
        for (std::size_t c = 0; c < header.size(); ++c) {
            used += weights[c];
            edge = c + 1 == header.size() ? textWidth : textWidth * used / total;
            os << "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
               << edge;
        }
        os << '\n';
        for (const auto &cell : cells) {
            os << "\\pard\\plain\\intbl\\f0\\fs20\\lang1045" << (r == 0 ? "\\qc\\b " : "\\ql ");
            writeText(os, cell);
            os << "\\cell\n";
        }
        os << "\\row\n";
    }
}

bool convert(const std::u32string &source, std::ostream &os) {
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    while (start <= source.size()) {
        auto end = source.find(U'\n', start);
        if (end == std::u32string::npos)
            end = source.size();
        std::u32string line = source.substr(start, end - start);
        if (!line.empty() && line.back() == U'\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && trim(lines.back()).empty())
        lines.pop_back();
    std::size_t first = 0;
    while (first < lines.size() && trim(lines[first]).empty())
        ++first;
    if (first == lines.size())
        return false;
    const std::u32string title = trim(lines[first]);

    os << "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045\\uc1\n"
          "{\\fonttbl{\\f0\\froman\\fcharset238\\fprq2 Times New Roman;}"
          "{\\f1\\fswiss\\fcharset238\\fprq2 Arial;}}\n"
          "{\\info{\\title ";
    writeText(os, title);
    os << "}}\n"
          "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
          "\\viewkind1\n";
    os << "\\pard\\plain\\qc\\f1\\fs28\\b\\lang1045\\sb120\\sa240 ";
    writeText(os, title);
    os << "\\par\n";

    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const std::u32string &line = lines[i];
        const std::u32string body = trim(line);
        if (!body.empty() && body.front() == U'|') {
            std::vector<std::u32string> rows;
            while (i < lines.size() && !trim(lines[i]).empty() && trim(lines[i]).front() == U'|')
                rows.push_back(lines[i++]);
            --i;
            writeTable(os, rows);
            continue;
        }
        if (startsWith(line, U"## ")) {
            os << "\\pard\\plain\\keepn\\f1\\fs24\\b\\lang1045\\sb240\\sa120 ";
            writeText(os, trim(line.substr(3)));
        } else if (startsWith(line, U">> ")) {
            os << "\\pard\\plain\\qr\\f0\\fs24\\lang1045\\sa120 ";
            writeText(os, trim(line.substr(3)));
        } else if (startsWith(line, U"^^ ")) {
            os << "\\pard\\plain\\qc\\f0\\fs24\\lang1045\\sa120 ";
            writeText(os, trim(line.substr(3)));
        } else if (startsWith(line, U"~~ ")) {
            os << "\\pard\\plain\\f0\\fs18\\i\\lang1045\\sa60 ";
            writeText(os, trim(line.substr(3)));
        } else if (startsWith(line, U"- ")) {
            const auto [head, leader] = splitLeader(trim(line.substr(2)));
            os << "\\pard\\plain\\f0\\fs24\\lang1045\\sa60\\fi-284\\li568\\tx568"
               << (leader ? "\\tqr\\tldot\\tx" + std::to_string(textWidth) : "") << ' ';
            writeChar(os, U'•');
            os << "\\tab ";
            writeText(os, head);
            if (leader)
                os << "\\tab ";
        } else if (startsWith(line, U"<> ")) {
            const std::u32string rest = line.substr(3);
            const auto bar = rest.find(U"||");
            os << "\\pard\\plain\\f0\\fs20\\lang1045\\sa60\\tqr\\tx" << textWidth << ' ';
            writeText(os, trim(rest.substr(0, bar)));
            if (bar != std::u32string::npos) {
                os << "\\tab ";
                writeText(os, trim(rest.substr(bar + 2)));
            }
        } else {
            const auto [head, leader] = splitLeader(body.empty() ? body : line);
            os << "\\pard\\plain\\f0\\fs24\\lang1045\\sa120"
               << (leader ? "\\tqr\\tldot\\tx" + std::to_string(textWidth) : "") << ' ';
            writeText(os, head);
            if (leader)
                os << "\\tab ";
        }
        os << "\\par\n";
    }
    os << "}\n";
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: txt2rtf SOURCE.txt OUTPUT.rtf\n";
        return 2;
    }
    const std::filesystem::path sourcePath = std::filesystem::path(argv[1]);
    const std::filesystem::path outputPath = std::filesystem::path(argv[2]);
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::cerr << "txt2rtf: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::ostringstream raw;
    raw << in.rdbuf();
    std::string bytes = raw.str();
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::u32string text;
    if (!decodeUtf8(bytes, text)) {
        std::cerr << "txt2rtf: " << argv[1] << " is not valid UTF-8\n";
        return 1;
    }
    std::ostringstream rtf;
    if (!convert(text, rtf)) {
        std::cerr << "txt2rtf: " << argv[1] << " has no title line\n";
        return 1;
    }
    std::error_code error;
    if (outputPath.has_parent_path())
        std::filesystem::create_directories(outputPath.parent_path(), error);
    if (error) {
        std::cerr << "txt2rtf: cannot create the folder of " << argv[2] << ": " << error.message()
                  << '\n';
        return 1;
    }
    // Written beside the target and renamed, so a failed run leaves no half-written document.
    std::filesystem::path temporary = outputPath;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << rtf.str();
        if (!out.flush()) {
            std::cerr << "txt2rtf: cannot write " << argv[2] << '\n';
            return 1;
        }
    }
    std::filesystem::rename(temporary, outputPath, error);
    if (error) {
        std::cerr << "txt2rtf: cannot write " << argv[2] << ": " << error.message() << '\n';
        std::filesystem::remove(temporary, error);
        return 1;
    }
    return 0;
}
