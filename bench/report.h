// The report of a benchmark run: every figure measured beside its floor, alternating the two in
// rounds so that a change of the machine's load hits both, and judged against its aim in one
// line at the end:
//   figure <name>: <ratio> (aim <= <aim>) met|missed
// A ratio shown for information only ends as "information <name>: <ratio>".
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pelmox::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
double median(std::vector<double> values);

// One (figure, floor) pair per round.
using Rounds = std::vector<std::pair<double, double>>;

// Runs figure and floor alternately, `perRound` times each per round, in ABBA order (the other
// way round in every second round), so that neither always runs first; keeps each round's
// medians.
Rounds alternate(int rounds, int perRound, const std::function<double()>& figure,
                 const std::function<double()>& floor);

// The rounds become a figure with an aim, printed with its rounds and judged at the end.
void addFigure(const std::string& name, const std::string& what, const std::string& unit,
               double aim, const Rounds& rounds);

// The rounds become a ratio shown for information, without an aim.
void addInformation(const std::string& name, const std::string& what, const std::string& unit,
                    const Rounds& rounds);

// The closing lines: each figure judged, then each information line.
void printSummary();

}  // namespace pelmox::bench
