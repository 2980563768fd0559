/*
 * Holds one inline helper, tableOf, that reads the text with getline and cuts each line at every
 * tab, keeping empty cells.
 */
#pragma once

// Splits what a reader script printed into lines and tab-separated cells.
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

inline std::vector<std::vector<std::string>> tableOf(const std::string& output)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // When no tab is left, tab is npos and substr takes the rest of the line, so an empty
            // line still yields one empty cell.
            cells.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

} // namespace fixture
