#include "report.h"

#include <algorithm>
#include <cstdio>

namespace pelmox::bench {

namespace {

struct Figure {
    std::string name;
    std::string what;  // what is measured, against what
    std::string unit;  // of measured and floor
    double measured = 0;
    double floor = 0;
    double ratio = 0;
    double aim = 0;
    bool valid = false;
};

std::vector<Figure> figures;
std::vector<Figure> information;

Figure measuredFigure(const std::string& name, const std::string& what, const std::string& unit,
                      const Rounds& rounds) {
    Figure f{name, what, unit};
    std::vector<double> measured;
    std::vector<double> floor;
    std::vector<double> ratio;
    for (const auto& [m, fl] : rounds) {
        if (m > 0 && fl > 0) {
            measured.push_back(m);
            floor.push_back(fl);
            ratio.push_back(m / fl);
        }
    }
    f.valid = !ratio.empty() && ratio.size() == rounds.size();
    f.measured = median(measured);
    f.floor = median(floor);
    f.ratio = median(ratio);
    std::printf("%s\n", what.c_str());
    std::printf("  %-22s %12.3f %-4s against %12.3f %-4s ratio %.3f  (%zu rounds: %.3f .. %.3f)\n",
                name.c_str(), f.measured, unit.c_str(), f.floor, unit.c_str(), f.ratio,
                ratio.size(), ratio.empty() ? 0 : *std::min_element(ratio.begin(), ratio.end()),
                ratio.empty() ? 0 : *std::max_element(ratio.begin(), ratio.end()));
    std::fflush(stdout);
    return f;
}

}  // namespace

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Rounds alternate(int rounds, int perRound, const std::function<double()>& figure,
                 const std::function<double()>& floor) {
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> a;
        std::vector<double> b;
        for (int i = 0; i < perRound; ++i) {
            if ((i + round) % 2 == 0) {
                a.push_back(figure());
                b.push_back(floor());
            } else {
                b.push_back(floor());
                a.push_back(figure());
            }
        }
        result.emplace_back(median(a), median(b));
    }
    return result;
}

void addFigure(const std::string& name, const std::string& what, const std::string& unit,
               double aim, const Rounds& rounds) {
    Figure f = measuredFigure(name, what, unit, rounds);
    f.aim = aim;
    figures.push_back(f);
}

void addInformation(const std::string& name, const std::string& what, const std::string& unit,
                    const Rounds& rounds) {
    information.push_back(measuredFigure(name, what, unit, rounds));
}

void printSummary() {
    std::printf("\n");
    for (const Figure& f : figures) {
        std::printf("figure %s: %.3f (aim <= %.2f) %s\n", f.name.c_str(), f.ratio, f.aim,
                    f.valid && f.ratio <= f.aim ? "met" : "missed");
    }
    for (const Figure& f : information) {
        std::printf("information %s: %.3f\n", f.name.c_str(), f.ratio);
    }
}

}  // namespace pelmox::bench
