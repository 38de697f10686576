#pragma once
// Turns a slope node set into terrain: one planar ramp from each node to the next, as wide as the node's width and
// rising at its slope angle, after which the next node sits on the ramp's end; the wedge left open on the outer
// side of a bend is filled level at the bend's node. Heights stay within the height limit round the layer's base.
// Undo gives every written vertex and every node of the set its height from before.

#include "editor/document/UndoableCmd.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/lakes/SmoothLakeCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>
#include <vector>

class Editor_SlopeNode;
class Editor_Terrain;
class SlopeNodeSet;
class V_Terrain;

class GenerateAdvancedSlopeCmd : public UndoableCmd
{
public:
    GenerateAdvancedSlopeCmd();

    void Init(CMedDoc* pDoc, const V_String& setName, uint32_t terrainLayer);
    // False, changing nothing, without the document, its view or the layer's terrain. A set of fewer than two nodes
    // changes nothing and still succeeds.
    bool Execute() override;
    bool UnExecute() override;

private:
    // What one run needs of the layer.
    struct Ground
    {
        Editor_Terrain* pEditorTerrain = nullptr;
        V_Terrain* pTerrain = nullptr;
        float base = 0.0f;
    };
    bool FindGround(Ground& ground) const;
    void GenerateFromSet(const Ground& ground, SlopeNodeSet& set);
    void GenerateSegment(const Ground& ground, const Editor_SlopeNode& from, Editor_SlopeNode& to);
    void FillJoints(const Ground& ground, const SlopeNodeSet& set);
    // Records the vertex's stored height for undo and gives it the world height, held to the limits; returns the
    // height written.
    float WriteVertex(const Ground& ground, uint32_t column, uint32_t row, float worldHeight);
    // The vertex columns and rows whose points lie within the x and y extent of the points, clamped to the grid;
    // false when the extent misses the grid.
    static bool VertexRange(const V_Terrain& terrain, const std::vector<V_Vector>& points, uint32_t& firstColumn,
                            uint32_t& firstRow, uint32_t& lastColumn, uint32_t& lastRow);
    // The terrain's refresh of what the run reported, and of the placed items standing on it.
    void Refresh() const;

    TerrainVertexUndoLists<float> m_HeightUndo;
    std::vector<float> m_NodeHeights;
    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_String64 m_SetName;
    ChangedVertexSets m_ChangedVertices;
    ChangedVertexSet m_DirtySubQuadTrees;
    V_CopyList<uint32_t> m_LakeIDs;
    SmoothLakeCmd m_SmoothLake;
};
