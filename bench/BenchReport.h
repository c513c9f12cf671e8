// The times a benchmark program prints in its summary after the table: each run's wall and CPU
// time in the benchmark's own unit, by run name (the table's name without an aggregate suffix).
// When a benchmark repeats, its mean stands for it; a run that ended in an error has no time.
// Below it, the rounds of a comparison whose two sides run in turn, and the one table every
// comparison prints its rows through.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.error_occurred || (!mean && (run.run_type != Run::RT_Iteration || fromMean_.count(name))))
                continue;
            real[name] = run.GetAdjustedRealTime();
            cpu[name] = run.GetAdjustedCPUTime();
            if (mean)
                fromMean_.insert(name);
        }
    }

    std::map<std::string, double> real;
    std::map<std::string, double> cpu;

private:
    std::set<std::string> fromMean_;
};

// Both sides in turn ---------------------------------------------------------------------------
// A comparison registers its two sides round by round ("<name>/engine/round:<r>", then
// "<name>/peer/round:<r>"), so they alternate in one process and drift in the machine's load
// reaches both. Each round gives one ratio engine / peer.

// Each side's figure round by round, in the benchmark's unit; 0 where the side did not run.
struct RoundFigures {
    std::vector<double> engine;
    std::vector<double> peer;  // empty for an engine-only benchmark
};

inline std::string RoundName(const std::string& name, const char* side, int round) {
    return name + "/" + side + "/round:" + std::to_string(round);
}

// Registers `rounds` rounds of a comparison, each round running the two sides in the other order
// than the round before, so that a machine slowing down or speeding up over the run favours
// neither. `configure(run, engineSide)` sets each run's options (unit, minimum time).
template <class Engine, class Peer, class Configure>
void RegisterAlternating(const std::string& name, int rounds, Engine engine, Peer peer, Configure configure) {
    for (int round = 0; round < rounds; ++round) {
        for (const bool engineSide : {round % 2 == 0, round % 2 != 0}) {
            const std::string run = RoundName(name, engineSide ? "engine" : "peer", round);
            configure(engineSide ? benchmark::RegisterBenchmark(run.c_str(), engine)
                                 : benchmark::RegisterBenchmark(run.c_str(), peer),
                      engineSide);
        }
    }
}

inline double MedianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Which of a run's times a comparison reads.
enum class Clock { Wall, Cpu };

// The time of a run by its registered name; the table may add a suffix ("/iterations:600").
inline double RunTime(const TimesReporter& reporter, const std::string& name, Clock clock = Clock::Wall) {
    const std::map<std::string, double>& times = clock == Clock::Cpu ? reporter.cpu : reporter.real;
    auto found = times.lower_bound(name);
    if (found == times.end() || found->first.compare(0, name.size(), name) != 0)
        return 0;
    if (found->first.size() != name.size() && found->first[name.size()] != '/')
        return 0;
    return found->second;
}

// Reads the rounds of a comparison (or, with peer false, of an engine-only benchmark) back.
inline RoundFigures CollectRounds(const TimesReporter& reporter, const std::string& name, int rounds, bool peer = true,
                                  Clock clock = Clock::Wall) {
    RoundFigures figures;
    for (int round = 0; round < rounds; ++round) {
        figures.engine.push_back(RunTime(reporter, RoundName(name, "engine", round), clock));
        if (peer)
            figures.peer.push_back(RunTime(reporter, RoundName(name, "peer", round), clock));
    }
    return figures;
}

// The one table ---------------------------------------------------------------------------------
// Every comparison ends with rows of one shape: the benchmark, the engine's figure and the peer's
// (medians over the rounds), the ratio engine / peer of each round (min / median / max), the goal
// and whether the median meets it. A row without a peer holds the engine's figure against a
// budget in its own unit. PrintTable prints the rows and, when the environment variable
// BRASK_BENCH_TABLE names a file, appends them to it, one a line of tab-separated fields in the
// printed order, from which `make bench` prints all of them as one table (tools/bench_table.sh).

enum class Bound { AtMost, Below, AtLeast, Above };

struct TableRow {
    std::string benchmark;
    std::string unit;                     // of the engine's and the peer's figures
    double engine = 0;                    // 0 when the engine did not run
    double peer = 0;                      // 0 without a peer or when it did not run
    double min = 0, median = 0, max = 0;  // of the ratios engine / peer
    int rounds = 0;                       // rounds in which both sides ran
    bool budget = false;                  // no peer: the goal bounds the engine's figure
    double goal = 0;
    Bound bound = Bound::AtMost;
    std::string missing = "not run";  // in place of the ratio when no round had both sides
};

// A comparison from its rounds, the figures multiplied by `scale` into `unit`.
inline TableRow CompareRow(std::string benchmark, std::string unit, const RoundFigures& figures, double goal,
                           Bound bound = Bound::AtMost, double scale = 1.0) {
    TableRow row{std::move(benchmark), std::move(unit)};
    row.goal = goal;
    row.bound = bound;
    std::vector<double> engine, peer, ratios;
    for (std::size_t round = 0; round < figures.engine.size(); ++round) {
        const double e = figures.engine[round];
        const double p = round < figures.peer.size() ? figures.peer[round] : 0;
        if (e > 0)
            engine.push_back(e * scale);
        if (p > 0)
            peer.push_back(p * scale);
        if (e > 0 && p > 0)
            ratios.push_back(e / p);
    }
    row.engine = MedianOf(engine);
    row.peer = MedianOf(peer);
    row.rounds = static_cast<int>(ratios.size());
    if (!ratios.empty()) {
        row.min = *std::min_element(ratios.begin(), ratios.end());
        row.max = *std::max_element(ratios.begin(), ratios.end());
        row.median = MedianOf(ratios);
    }
    return row;
}

// A comparison measured once a side.
inline TableRow CompareRow(std::string benchmark, std::string unit, double engine, double peer, double goal,
                           Bound bound = Bound::AtMost) {
    return CompareRow(std::move(benchmark), std::move(unit), RoundFigures{{engine}, {peer}}, goal, bound);
}

// The engine alone against a budget: the median of its runs (0 where one did not run).
inline TableRow BudgetRow(std::string benchmark, std::string unit, const std::vector<double>& runs, double goal,
                          Bound bound = Bound::Below, double scale = 1.0) {
    TableRow row{std::move(benchmark), std::move(unit)};
    row.budget = true;
    row.goal = goal;
    row.bound = bound;
    std::vector<double> ran;
    for (const double run : runs)
        if (run > 0)
            ran.push_back(run * scale);
    row.engine = MedianOf(ran);
    row.rounds = static_cast<int>(ran.size());
    return row;
}

inline bool Measured(const TableRow& row) {
    return row.budget ? row.engine > 0 : row.rounds > 0;
}

inline bool Met(const TableRow& row) {
    const double value = row.budget ? row.engine : row.median;
    switch (row.bound) {
        case Bound::AtMost:
            return value <= row.goal;
        case Bound::Below:
            return value < row.goal;
        case Bound::AtLeast:
            return value >= row.goal;
        case Bound::Above:
            return value > row.goal;
    }
    return false;
}

// Three significant digits or more: 849, 31.7, 2.62, 0.307, 0.300.
inline std::string FigureText(double value) {
    char text[32];
    std::snprintf(text, sizeof text,
                  value >= 100  ? "%.0f"
                  : value >= 10 ? "%.1f"
                  : value >= 1  ? "%.2f"
                                : "%#.3g",
                  value);
    return text;
}

// The printed fields of a row: benchmark, engine, peer, ratio, goal, met.
inline std::vector<std::string> TableFields(const TableRow& row) {
    const auto figure = [&row](double value) { return value > 0 ? FigureText(value) + " " + row.unit : "-"; };
    char ratio[64];
    if (row.budget)
        std::snprintf(ratio, sizeof ratio, "-");
    else if (row.rounds == 0)
        std::snprintf(ratio, sizeof ratio, "%s", row.missing.c_str());
    else if (row.rounds == 1)
        std::snprintf(ratio, sizeof ratio, "%.2f (one run)", row.median);
    else
        std::snprintf(ratio, sizeof ratio, "%.2f / %.2f / %.2f", row.min, row.median, row.max);
    static const char* const bounds[] = {"<=", "<", ">=", ">"};
    char goal[48];
    std::snprintf(goal, sizeof goal, "%s %g%s%s", bounds[static_cast<int>(row.bound)], row.goal, row.budget ? " " : "x",
                  row.budget ? row.unit.c_str() : "");
    return {row.benchmark,
            figure(row.engine),
            row.budget ? "-" : figure(row.peer),
            ratio,
            goal,
            Measured(row) ? (Met(row) ? "yes" : "no") : "-"};
}

inline void PrintTable(const std::vector<TableRow>& rows) {
    std::vector<std::vector<std::string>> lines = {
        {"benchmark", "engine", "peer", "ratio min / median / max", "goal", "met"}};
    for (const TableRow& row : rows)
        lines.push_back(TableFields(row));
    std::vector<std::size_t> widths(lines[0].size(), 0);
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    std::printf("\n");
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The benchmark left-aligned, the figures right-aligned, the last column unpadded.
            const int width = i + 1 == line.size() ? 0 : static_cast<int>(widths[i]);
            std::printf(i == 0 ? "%-*s" : "  %*s", width, line[i].c_str());
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    const char* path = std::getenv("BRASK_BENCH_TABLE");
    if (!path || !*path)
        return;
    FILE* file = std::fopen(path, "a");
    if (!file) {
        std::printf("The table file %s could not be opened: its rows are only printed here.\n", path);
        return;
    }
    for (std::size_t n = 1; n < lines.size(); ++n)
        for (std::size_t i = 0; i < lines[n].size(); ++i)
            std::fprintf(file, "%s%c", lines[n][i].c_str(), i + 1 == lines[n].size() ? '\n' : '\t');
    std::fclose(file);
}
