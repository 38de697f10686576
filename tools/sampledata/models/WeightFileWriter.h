#pragma once
// Writes weight files ("0VWT"): per vertex where its (joint, weight) pairs lie, the pairs, and the bind positions
// as they stand in the file (the engine negates them when it reads them).

#include <array>
#include <cstdint>
#include <vector>

struct WeightFileWriter
{
    struct Pair
    {
        uint32_t joint = 0;
        float weight = 1.0f;
    };
    struct VertexInfo
    {
        uint32_t offset = 0;
        uint32_t count = 0;
    };

    float version = 1.0f;
    std::vector<VertexInfo> vertices;
    std::vector<Pair> pairs;
    std::vector<std::array<float, 4>> bindPositions;

    // Appends a vertex with its pairs after the pairs already written.
    void AddVertex(const std::vector<Pair>& vertexPairs);
    std::vector<uint8_t> Build() const;
};
