#include "editor/terrain/GenerateAdvancedSlopeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/TerrainHeightCmd.h"

#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRampRightAngle = 1.5707964f;
// How far outside its rectangle a vertex may lie and still belong to a ramp.
constexpr float kRampEdgeTolerance = 0.002f;
// The same for the triangle that fills a bend.
constexpr float kJointEdgeTolerance = 0.1f;
// Twice the area below which the bend's triangle is a line.
constexpr float kMinJointArea = 1e-3f;

// The horizontal unit direction from one point to another; zero when they stand one above the other.
V_Vector HeadingBetween(const V_Vector& from, const V_Vector& to)
{
    V_Vector heading(to.x - from.x, to.y - from.y, 0.0f);
    const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    if (length <= 0.0f)
        return V_Vector(0.0f, 0.0f, 0.0f);
    return V_Vector(heading.x / length, heading.y / length, 0.0f);
}

// The counter-clockwise angle from one horizontal direction to another, in [0, 2 pi).
float CounterClockwiseAngle(const V_Vector& from, const V_Vector& to)
{
    float angle = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    if (angle < 0.0f)
        angle += 2.0f * 3.14159265f;
    return angle;
}

// The horizontal direction turned a quarter turn, counter-clockwise when left.
V_Vector QuarterTurn(const V_Vector& direction, bool left)
{
    return left ? V_Vector(-direction.y, direction.x, 0.0f) : V_Vector(direction.y, -direction.x, 0.0f);
}
} // namespace

GenerateAdvancedSlopeCmd::GenerateAdvancedSlopeCmd()
{
    m_Name = u"Generate Advanced Slope";
    m_IconIndex = 2;
    m_LakeIDs.Init(128, 128);
}

void GenerateAdvancedSlopeCmd::Init(CMedDoc* pDoc, const V_String& setName, uint32_t terrainLayer)
{
    if (!TakeDocument(pDoc))
        return;
    if (pDoc->m_pRasterView != nullptr)
        m_LakeIDs.CopyFrom(pDoc->m_pRasterView->m_TouchedLakeIDs);
    m_SetName = setName;
    m_TerrainLayer = terrainLayer;
}

bool GenerateAdvancedSlopeCmd::FindGround(Ground& ground) const
{
    ground.pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
    if (!Found(ground.pEditorTerrain, u"pEditorTerrain"))
        return false;
    ground.pTerrain = ground.pEditorTerrain->GetTerrain();
    if (!Found(ground.pTerrain, u"pTerrain"))
        return false;
    ground.base = m_pDoc->m_TerrainManager.GetLayerBaseHeight(m_TerrainLayer);
    return true;
}

bool GenerateAdvancedSlopeCmd::Execute()
{
    Ground ground;
    if (!CheckDocument(true) || !FindGround(ground))
        return false;
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    m_pDoc->m_pRasterView->m_TouchedLakeIDs.CopyFrom(m_LakeIDs);
    terrains.ClearDirtySubQuadTrees();
    terrains.ClearChangedVertices();
    // A redo starts from the heights the undo gave back: one run's records are all it needs.
    m_HeightUndo.Clear();
    m_NodeHeights.clear();
    SlopeNodeSet* pSlopeNodeSetToUpdate = ground.pEditorTerrain->GetSlopeNodeManager().FindSlopeNodeSet(m_SetName);
    if (Found(pSlopeNodeSetToUpdate, u"pSlopeNodeSetToUpdate"))
        GenerateFromSet(ground, *pSlopeNodeSetToUpdate);

    // The heights are written whatever the lakes do: the step keeps its snapshots and refreshes, so that its undo
    // can give the ground back.
    m_SmoothLake.Init(m_pDoc, false, false);
    if (!m_SmoothLake.Execute())
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, m_TerrainLayer);
    terrains.SaveChangedVertices(m_TerrainLayer, m_ChangedVertices);
    Refresh();
    ExecuteChildren();
    return true;
}

bool GenerateAdvancedSlopeCmd::UnExecute()
{
    UnExecuteChildren();
    Ground ground;
    if (!CheckDocument(true) || !FindGround(ground))
        return false;
    m_pDoc->m_pRasterView->m_TouchedLakeIDs.CopyFrom(m_LakeIDs);
    if (!m_SmoothLake.UnExecute())
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    // Last to first: a vertex written by two ramps ends at the height its first record kept.
    for (uint32_t i = m_HeightUndo.GetSize(); i-- > 0;)
        ground.pTerrain->SetVertexHeight(m_HeightUndo.m_VertexIndices[i], m_HeightUndo.m_OldValues[i]);
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    terrains.RestoreDirtySubQuadTrees(m_DirtySubQuadTrees, m_TerrainLayer);
    terrains.RestoreChangedVertices(m_ChangedVertices, m_TerrainLayer);
    Refresh();
    SlopeNodeSet* pSlopeNodeSetToUpdate = ground.pEditorTerrain->GetSlopeNodeManager().FindSlopeNodeSet(m_SetName);
    if (!Found(pSlopeNodeSetToUpdate, u"pSlopeNodeSetToUpdate"))
        return true;
    size_t index = 0;
    for (auto* hNode = pSlopeNodeSetToUpdate->m_Nodes.GetHeadNode(); hNode && index < m_NodeHeights.size();
         hNode = hNode->next, ++index)
    {
        V_Vector position = hNode->element->GetPosition();
        position.z = m_NodeHeights[index];
        hNode->element->SetPosition(position);
    }
    return true;
}

void GenerateAdvancedSlopeCmd::Refresh() const
{
    m_pDoc->m_TerrainManager.RefreshAfterHeightEdits(m_pDoc->m_ShowHyperTerrain);
    m_pDoc->DropAllPlaceablesToTerrain();
    m_pDoc->SetModifiedFlag(TRUE);
}

void GenerateAdvancedSlopeCmd::GenerateFromSet(const Ground& ground, SlopeNodeSet& set)
{
    m_pDoc->m_SelectedVertices.Clear();
    m_pDoc->m_SelectedVertexBits.ClearAll();
    if (set.m_Nodes.GetSize() < 2)
        return;
    for (auto* hNode = set.m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
        m_NodeHeights.push_back(hNode->element->GetPosition().z);
    for (auto* hNode = set.m_Nodes.GetHeadNode(); hNode && hNode->next; hNode = hNode->next)
        GenerateSegment(ground, *hNode->element, *hNode->next->element);
    FillJoints(ground, set);
}

void GenerateAdvancedSlopeCmd::GenerateSegment(const Ground& ground, const Editor_SlopeNode& from, Editor_SlopeNode& to)
{
    // The plane through the first node rising at its angle toward the second, straight from the angle: at 0 it is
    // level through the node, and an upright ramp has no height to give.
    const float angle = from.m_SlopeAngle;
    if (!(std::fabs(angle) < kRampRightAngle))
        return;
    const V_Vector& start = from.GetPosition();
    const V_Vector& end = to.GetPosition();
    const V_Vector heading = HeadingBetween(start, end);
    if (heading.x == 0.0f && heading.y == 0.0f)
        return;
    const float length = (end.x - start.x) * heading.x + (end.y - start.y) * heading.y;
    const float halfWidth = from.m_Width * 0.5f;
    const V_Vector left = QuarterTurn(heading, true) * halfWidth;
    const std::vector<V_Vector> corners = {start + left, end + left, end - left, start - left};
    uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    if (!VertexRange(*ground.pTerrain, corners, firstColumn, firstRow, lastColumn, lastRow))
        return;

    const float rise = std::tan(angle);
    const V_Vector& origin = ground.pTerrain->GetOrigin();
    const float spacing = ground.pTerrain->GetGridResolution();
    float highest = ground.base - kTerrainHeightLimit;
    float lowest = ground.base + kTerrainHeightLimit;
    bool wrote = false;
    for (uint32_t column = firstColumn; column <= lastColumn; ++column)
        for (uint32_t row = firstRow; row <= lastRow; ++row)
        {
            const float dx = origin.x + static_cast<float>(column) * spacing - start.x;
            const float dy = origin.y + static_cast<float>(row) * spacing - start.y;
            const float along = dx * heading.x + dy * heading.y;
            const float across = dx * -heading.y + dy * heading.x;
            if (along < -kRampEdgeTolerance || along > length + kRampEdgeTolerance ||
                std::fabs(across) > halfWidth + kRampEdgeTolerance)
                continue;
            const float written = WriteVertex(ground, column, row, start.z + rise * along);
            highest = std::max(highest, written);
            lowest = std::min(lowest, written);
            wrote = true;
        }
    if (!wrote)
        return;
    V_Vector moved = end;
    moved.z = angle > 0.0f ? highest : lowest;
    to.SetPosition(moved);
}

void GenerateAdvancedSlopeCmd::FillJoints(const Ground& ground, const SlopeNodeSet& set)
{
    if (set.m_Nodes.GetSize() < 3)
        return;
    const V_Vector& origin = ground.pTerrain->GetOrigin();
    const float spacing = ground.pTerrain->GetGridResolution();
    for (auto* hJoint = set.m_Nodes.GetHeadNode()->next; hJoint && hJoint->next; hJoint = hJoint->next)
    {
        const Editor_SlopeNode& previous = *hJoint->prev->element;
        const Editor_SlopeNode& joint = *hJoint->element;
        const Editor_SlopeNode& next = *hJoint->next->element;
        const V_Vector& at = joint.GetPosition();
        const V_Vector back = HeadingBetween(at, previous.GetPosition());
        const V_Vector ahead = HeadingBetween(at, next.GetPosition());
        // The corners on the outer side of the bend: the end of the incoming ramp and the start of the outgoing one.
        const bool turnsRight = CounterClockwiseAngle(ahead, back) > CounterClockwiseAngle(back, ahead);
        const V_Vector incoming = at + QuarterTurn(back, !turnsRight) * (previous.m_Width * 0.5f);
        const V_Vector outgoing = at + QuarterTurn(ahead, turnsRight) * (joint.m_Width * 0.5f);
        // A straight chain leaves no wedge: both corners lie on one line through the joint.
        const float area = (incoming.x - at.x) * (outgoing.y - at.y) - (incoming.y - at.y) * (outgoing.x - at.x);
        if (std::fabs(area) < kMinJointArea)
            continue;
        uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
        if (!VertexRange(*ground.pTerrain, {at, incoming, outgoing}, firstColumn, firstRow, lastColumn, lastRow))
            continue;
        // Both corners lie level with the joint, square to their ramps: the wedge is level at the joint's height.
        // The triangle's own normal, so that the inside test follows its winding whichever way the chain bends.
        const V_Vector normal(0.0f, 0.0f, area > 0.0f ? -1.0f : 1.0f);
        for (uint32_t column = firstColumn; column <= lastColumn; ++column)
            for (uint32_t row = firstRow; row <= lastRow; ++row)
            {
                const V_Vector point(origin.x + static_cast<float>(column) * spacing,
                                     origin.y + static_cast<float>(row) * spacing, at.z);
                if (V_Intersection::PointInTriangle(point, outgoing, incoming, at, normal, kJointEdgeTolerance))
                    WriteVertex(ground, column, row, at.z);
            }
    }
}

float GenerateAdvancedSlopeCmd::WriteVertex(const Ground& ground, uint32_t column, uint32_t row, float worldHeight)
{
    V_Terrain& terrain = *ground.pTerrain;
    const uint32_t index = row * terrain.GetNumVertsAcross() + column;
    const V_TerrainVertex* pVertex = terrain.GetVertex(index);
    if (pVertex == nullptr)
        return worldHeight;
    const float stored = TerrainHeightCmd::LimitStoredHeight(worldHeight - ground.base);
    m_HeightUndo.Add(index, pVertex->m_Height);
    terrain.SetVertexHeight(index, stored);
    ground.pEditorTerrain->UpdateVertex(column, row);
    ground.pEditorTerrain->MarkVertexChanged(column, row);
    return stored + ground.base;
}

bool GenerateAdvancedSlopeCmd::VertexRange(const V_Terrain& terrain, const std::vector<V_Vector>& points,
                                           uint32_t& firstColumn, uint32_t& firstRow, uint32_t& lastColumn,
                                           uint32_t& lastRow)
{
    if (points.empty() || terrain.GetNumVertsAcross() == 0 || terrain.GetNumVertsDeep() == 0)
        return false;
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const V_Vector& point : points)
    {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    const V_Vector& origin = terrain.GetOrigin();
    const float spacing = terrain.GetGridResolution();
    const float lastX = static_cast<float>(terrain.GetNumVertsAcross() - 1);
    const float lastY = static_cast<float>(terrain.GetNumVertsDeep() - 1);
    const float fromX = std::floor((minX - origin.x) / spacing);
    const float toX = std::ceil((maxX - origin.x) / spacing);
    const float fromY = std::floor((minY - origin.y) / spacing);
    const float toY = std::ceil((maxY - origin.y) / spacing);
    if (!(toX >= 0.0f && toY >= 0.0f && fromX <= lastX && fromY <= lastY))
        return false;
    firstColumn = static_cast<uint32_t>(std::max(fromX, 0.0f));
    firstRow = static_cast<uint32_t>(std::max(fromY, 0.0f));
    lastColumn = static_cast<uint32_t>(std::min(toX, lastX));
    lastRow = static_cast<uint32_t>(std::min(toY, lastY));
    return true;
}
