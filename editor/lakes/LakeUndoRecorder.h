#pragma once
// Keeps each terrain vertex once in a lake edit's undo record, whole and as it was before the first change the edit
// makes to it: recorded twice, the later copy would win on undo and give back a state half-way through the edit.

#include "editor/lakes/Editor_Water.h"

#include "V_Terrain/V_Terrain.h"

#include <cstdint>
#include <unordered_set>

class LakeUndoRecorder
{
public:
    LakeUndoRecorder(LakeVertexUndo* pUndo, V_Terrain& terrain) : m_pUndo(pUndo), m_Terrain(terrain) {}

    void Record(uint32_t vertexIndex)
    {
        if (m_pUndo == nullptr)
            return;
        // Others may have added to the record since (the shore's diagonal closing does).
        for (; m_Known < m_pUndo->m_VertexIndices.size(); ++m_Known)
            m_Recorded.insert(m_pUndo->m_VertexIndices[m_Known]);
        if (!m_Recorded.insert(vertexIndex).second)
            return;
        if (const V_TerrainVertex* pVertex = m_Terrain.GetVertex(vertexIndex))
            m_pUndo->Add(vertexIndex, *pVertex);
        m_Known = m_pUndo->m_VertexIndices.size();
    }

private:
    LakeVertexUndo* m_pUndo;
    V_Terrain& m_Terrain;
    std::unordered_set<uint32_t> m_Recorded;
    size_t m_Known = 0;
};
