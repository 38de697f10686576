#pragma once
// How far the process's resident memory rose over a scope at its highest, as the kernel counts it, whatever made
// the allocations (the engine's registry sees only its own).

#include <cstdint>

namespace VorneTest
{
class PeakMemoryProbe
{
public:
    // Starts from what is resident now.
    PeakMemoryProbe();
    uint64_t GrowthBytes() const;

private:
    uint64_t m_StartBytes;
};
} // namespace VorneTest
