#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Adds the lowest and the highest time of the repetitions to a benchmark's
// mean, median and spread.
inline void addMinMax(benchmark::internal::Benchmark *b)
{
    b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}
