#pragma once
// The console report of a drawing benchmark that measures a frame against a plain-GL yardstick of the same scene,
// followed by the yardstick's frame time over the frame's (the medians when the runs were repeated).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace VorneBench
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string frame, std::string reference)
        : m_Frame(std::move(frame)), m_Reference(std::move(reference))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (median)
                m_Medians = true;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto frame = m_Times.find(m_Frame), reference = m_Times.find(m_Reference);
        if (frame != m_Times.end() && reference != m_Times.end() && frame->second > 0.0)
            std::printf("LP_NUM_THREADS=%s: reference / frame time = %.2f (%s)\n", std::getenv("LP_NUM_THREADS"),
                        reference->second / frame->second, m_Medians ? "medians" : "single runs");
    }

private:
    std::string m_Frame;
    std::string m_Reference;
    std::map<std::string, double> m_Times;
    bool m_Medians = false;
};
} // namespace VorneBench
