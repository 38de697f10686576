/*
 * Collects joint weights into one flat pair list and writes it behind a table of ranges, one per
 * vertex. Vertices carry no index, so AddVertex has to be called in vertex order.
 */
#include "sampledata/models/WeightFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

void WeightFileWriter::AddVertex(const std::vector<Pair>& vertexPairs)
{
    // The offset must be taken before the pairs are appended. After four vertices of one pair
    // each, a vertex with two pairs gets offset 4 and count 2, and the next one offset 6.
    vertices.push_back({static_cast<uint32_t>(pairs.size()), static_cast<uint32_t>(vertexPairs.size())});
    pairs.insert(pairs.end(), vertexPairs.begin(), vertexPairs.end());
}

std::vector<uint8_t> WeightFileWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendBytes("VORN0VWT", 8);
    out.AppendF32(version);
    out.AppendU32(static_cast<uint32_t>(vertices.size()));
    out.AppendU32(static_cast<uint32_t>(pairs.size()));
    out.AppendU32(static_cast<uint32_t>(bindPositions.size()));
    for (const VertexInfo& info : vertices)
    {
        out.AppendU32(info.offset);
        out.AppendU32(info.count);
    }
    for (const Pair& pair : pairs)
    {
        out.AppendU32(pair.joint);
        out.AppendF32(pair.weight);
    }
    for (const std::array<float, 4>& position : bindPositions)
        for (float value : position)
            out.AppendF32(value);
    return out.TakeBytes();
}
