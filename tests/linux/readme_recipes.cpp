// Reads the recipes out of README.md.
#include "tests/linux/readme_recipes.h"

#include <algorithm>
#include <fstream>

std::vector<std::string> ReadmeBlock(const std::string& marker)
{
    std::ifstream readme(std::string(ZU5_SOURCE_DIR) + "/README.md");
    std::string line;
    // Without the marker this reads to the end, so the next loop finds nothing and `indent` stays
    // npos.
    while (std::getline(readme, line) && line.find(marker) == std::string::npos) {
    }
    std::string::size_type indent = std::string::npos;
    while (std::getline(readme, line)) {
        indent = line.find("```");
        if (indent != std::string::npos && line.find_first_not_of(' ') == indent)
            break;
    }
    std::vector<std::string> lines;
    while (indent != std::string::npos && std::getline(readme, line)) {
        // Testing the indentation first keeps `compare` from throwing on a line shorter than
        // `indent`.
        if (line.find_first_not_of(' ') == indent && line.compare(indent, 3, "```") == 0)
            return lines;
        // With an indent of 4, an empty line gives substr(0), not an exception.
        lines.push_back(line.substr(std::min(indent, line.size())));
    }
    // A block left unclosed yields nothing, not its partial lines.
    return {};
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
