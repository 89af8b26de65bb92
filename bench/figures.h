// The figure groups, one file each: doConv in process (doconv_figures.cpp), a megabyte of notes
// split into a group in process (split_group_figure.cpp), pelmox-cli as a
// program (cli_figures.cpp) and the window (window_figures.cpp).
#pragma once

#include <string>
#include <vector>

#include "processes.h"

namespace pelmox::bench {

// doconv-bound, with the two floor ratios for information.
void benchDoConv(int rounds, const std::vector<std::string>& only);
// split-group-1mib, with split-group-ticonv for information.
void benchSplitGroup(int rounds, const std::vector<std::string>& only);
// cli-1000-files.
void benchThousandFiles(int rounds);
// cli-memory-largest, cli-memory-10mb.
void benchPeakMemory(int rounds, const std::vector<std::string>& only);
// window-start-bus, window-start-no-bus.
void benchWindowStart(int rounds, VirtualDisplay& display, const std::vector<std::string>& only);
// window-10mb-time, window-10mb-memory.
void benchWindowAccount(int rounds, VirtualDisplay& display);

}  // namespace pelmox::bench
