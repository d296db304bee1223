/*
 * Reads the quick reference once into its fenced examples and the prose around them, and builds
 * one example with the compiler driver. readReference walks the file line by line, and each "```"
 * line opens or closes a block. Each opening fence starts an Example named by the latest heading,
 * and the lines inside go to its code. Lines outside, headings included, go to the prose; fence
 * lines go to neither. reference() keeps that parse in a function-local static, and compileExample
 * uses holdsName to decide whether an example needs wrapping in `main`.
 */
#include "quick_reference.h"

#include <cctype>
#include <fstream>
#include <map>

namespace {

Reference readReference()
{
    std::ifstream in(KOLM_REFERENCE_FILE);
    Reference reference;
    std::map<std::string, int> underHeading; // examples so far
    std::string heading;
    std::string line;
    bool inBlock = false;
    // The count starts at 1, so an Example's line is the 1-based line of its opening fence.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.compare(0, 3, "```") == 0) {
            inBlock = !inBlock;
            if (inBlock) {
                // Counts blocks per heading: the third block under "Byte buffers" gets count 3 and
                // the name "Byte buffers (3)".
                const int count = ++underHeading[heading];
                const std::string name = count == 1 ? heading : heading + " (" + std::to_string(count) + ")";
                reference.examples.push_back({number, name, std::string()});
            }
            continue;
        }
        const size_t title = line.find_first_not_of('#');
        // A heading needs one or more leading '#' and then a space: "## Memory" gives title 2 and
        // heading "Memory". A line of only '#' gives npos and is skipped.
        if (!inBlock && title > 0 && title != std::string::npos && line[title] == ' ')
            heading = line.substr(title + 1);
        (inBlock ? reference.examples.back().code : reference.prose) += line + "\n";
    }
    return reference;
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

const Reference &reference()
{
    static const Reference read = readReference();
    return read;
}

bool holdsName(const std::string &text, const std::string &name, char next)
{
    // Searching again from at + 1 rather than past the match means a rejected hit cannot hide a
    // later one.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && isNameChar(text[at - 1]))
            continue;
        size_t end = at + name.size();
        if (end < text.size() && isNameChar(text[end]))
            continue;
        // Blanks are skipped only when a follow character is asked for, so "main (" still counts
        // as a call.
        while (next && end < text.size() && std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (!next || (end < text.size() && text[end] == next))
            return true;
    }
    return false;
}

DriverRun compileExample(const Example &example, int level, const ScratchDir &dir)
{
    const bool wholeScript = holdsName(example.code, "main", '(');
    const std::string source =
        wholeScript ? example.code : "var main()\n{\n" + example.code + "    return 0;\n}\n";
    const std::string path = dir.write("example.kos", source);
    return runDriver({"-O" + std::to_string(level), "--bsp", kBoardPackage, "-o", dir.path("example.kcs"), path});
}
