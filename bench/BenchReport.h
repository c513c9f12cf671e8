// The times a benchmark program prints in its summary after the table: each run's wall and CPU
// time in the benchmark's own unit, by run name (the table's name without an aggregate suffix).
// When a benchmark repeats, its mean stands for it. Below it, the rounds of a comparison whose
// two sides run in turn, and their summary rows.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (!mean && (run.run_type != Run::RT_Iteration || fromMean_.count(name)))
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
// reaches both. Each round gives one ratio engine / peer; the summary prints their minimum,
// median and maximum against the goal, and the goal counts as met by the median.

struct RoundStats {
    double engine = 0;                    // median time of the engine side, in the benchmark's unit
    double peer = 0;                      // median time of the peer side; 0 when there is none
    double min = 0, median = 0, max = 0;  // of the per-round ratios, or of the engine times without a peer
    int rounds = 0;
};

inline std::string RoundName(const std::string& name, const char* side, int round) {
    return name + "/" + side + "/round:" + std::to_string(round);
}

inline double MedianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The time of a run by its registered name; the table may add a suffix ("/iterations:600").
inline const double* RunTime(const TimesReporter& reporter, const std::string& name) {
    auto found = reporter.real.lower_bound(name);
    if (found == reporter.real.end() || found->first.compare(0, name.size(), name) != 0)
        return nullptr;
    if (found->first.size() != name.size() && found->first[name.size()] != '/')
        return nullptr;
    return &found->second;
}

// Reads the rounds of a comparison (or, with peer false, of an engine-only benchmark) back.
inline RoundStats CollectRounds(const TimesReporter& reporter, const std::string& name, int rounds, bool peer = true) {
    RoundStats stats;
    std::vector<double> engine, other, values;
    for (int round = 0; round < rounds; ++round) {
        const double* e = RunTime(reporter, RoundName(name, "engine", round));
        if (!e)
            continue;
        if (!peer) {
            engine.push_back(*e);
            values.push_back(*e);
            continue;
        }
        const double* p = RunTime(reporter, RoundName(name, "peer", round));
        if (!p || *p <= 0)
            continue;
        engine.push_back(*e);
        other.push_back(*p);
        values.push_back(*e / *p);
    }
    if (values.empty())
        return stats;
    stats.rounds = static_cast<int>(values.size());
    stats.engine = MedianOf(engine);
    stats.peer = MedianOf(other);
    stats.min = *std::min_element(values.begin(), values.end());
    stats.max = *std::max_element(values.begin(), values.end());
    stats.median = MedianOf(values);
    return stats;
}

inline void PrintRoundsHeader(const char* unit) {
    std::printf("\n%-34s %12s %12s %26s %8s  %s\n", "benchmark", (std::string("engine ") + unit).c_str(),
                (std::string("peer ") + unit).c_str(), "ratio min / median / max", "goal", "met");
}

// One row: times scaled by `scale` into the printed unit. Without a peer the min / median / max
// are the engine's times (scaled) and the goal is a time.
inline void PrintRoundsRow(const char* name, const RoundStats& stats, double scale, double goal, bool peer = true) {
    if (stats.rounds == 0) {
        std::printf("%-34s %12s %12s %26s %8.2f  %s\n", name, "-", "-", "not run", goal, "-");
        return;
    }
    const double factor = peer ? 1.0 : scale;
    char spread[64];
    std::snprintf(spread, sizeof spread, "%.2f / %.2f / %.2f", stats.min * factor, stats.median * factor,
                  stats.max * factor);
    char peerText[32] = "-";
    if (peer)
        std::snprintf(peerText, sizeof peerText, "%.3f", stats.peer * scale);
    std::printf("%-34s %12.3f %12s %26s %7.2f%s  %s\n", name, stats.engine * scale, peerText, spread, goal,
                peer ? "x" : " ", stats.median * factor <= goal ? "yes" : "no");
}
