#pragma once
// What a command saved of each terrain vertex it changed, for its undo: the vertex indices in the order of the
// change and, at the same positions, what it kept of each vertex before (its height for the height tools, the
// whole vertex record for the lake tools). Undo walks both together and writes each saved value back. The records
// of one step lie in two arrays: a step of the largest brush records 8,100 vertices, once per input tick.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

template <typename T> struct TerrainVertexUndoLists
{
    void Add(uint32_t vertexIndex, const T& oldValue)
    {
        m_VertexIndices.push_back(vertexIndex);
        m_OldValues.push_back(oldValue);
    }
    // count pairs for the vertices first, first + 1, ...: their old values go where the pointer returned points,
    // before anything else is added.
    T* AddRun(uint32_t firstVertexIndex, uint32_t count)
    {
        const size_t size = m_VertexIndices.size();
        m_VertexIndices.resize(size + count);
        std::iota(m_VertexIndices.begin() + static_cast<std::ptrdiff_t>(size), m_VertexIndices.end(), firstVertexIndex);
        m_OldValues.resize(size + count);
        return m_OldValues.data() + size;
    }
    // Empty, with room for the count given (the next run's records).
    void Clear(uint32_t expected = 0)
    {
        m_VertexIndices.clear();
        m_OldValues.clear();
        m_VertexIndices.reserve(expected);
        m_OldValues.reserve(expected);
    }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_VertexIndices.size()); }
    bool IsEmpty() const { return m_VertexIndices.empty(); }
    // Each pair in the order of the change.
    template <typename Visit> void ForEach(Visit visit) const
    {
        for (size_t i = 0; i < m_VertexIndices.size() && i < m_OldValues.size(); ++i)
            visit(m_VertexIndices[i], m_OldValues[i]);
    }

    std::vector<uint32_t> m_VertexIndices;
    std::vector<T> m_OldValues;
};
