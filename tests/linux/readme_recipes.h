// The recipes of README.md as a reader copies them: the tests run them from there, so that the text and what the
// tests do cannot part.
#pragma once

#include <string>
#include <vector>

// The lines of the first fenced code block after the first line of README.md that contains `marker`, without the
// fences and without the indentation of the opening fence; empty when there is no such block.
std::vector<std::string> ReadmeBlock(const std::string& marker);

// The lines joined, each ended by a newline.
std::string Joined(const std::vector<std::string>& lines);
