// The table of the benchmark figures: tavolin against the floor, with the ratios and the
// targets, then the start-up phases, memory and idle details behind them; and the figures
// as the programs write them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// The "key=value" pairs of text (lines, or blank-separated on one line); a value that is not
// a number is no figure.
std::map<std::string, double> ParseFigures(const std::string& text);

// Reads "key=value" lines from the files (as the driver and run.sh write them) and prints
// the table on standard output; 0, or 1 when a file cannot be read.
int PrintReport(const std::vector<std::string>& files);

}  // namespace bench
