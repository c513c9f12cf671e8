// The times a benchmark program prints in its summary after the table: each run's wall and CPU
// time in the benchmark's own unit, by run name (the table's name without an aggregate suffix).
// When a benchmark repeats, its mean stands for it.
#pragma once

#include <benchmark/benchmark.h>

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
