/*
 * Keeps a placed sound as a list of nodes in GUID order and plays it through the sound engine: one
 * node gives an event at a point, two or more give a path. m_SoundNodePositions is a flat copy of
 * the node positions for path playback, refreshed by RebuildNodePositions. m_hPlaying holds the
 * handle of the started event, or zero, and is looked up in the engine before each use. Edits that
 * change a path stop its event and leave it to the caller to call Play again.
 */
#include "editor/sounds/Editor_Sound.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTCapsule.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Shared by picking and by the green sphere in Draw, so the highlight shows the size that can be
// hit.
constexpr float kSoundNodePickRadius = 1.0f;
constexpr float kSoundVolumeFade = 0.5f;
// The nearest float to 1e-9: the engine's minimum distance of a placed sound.
constexpr float kSoundMinimumDistance = 1e-9f;

// The capsule that shows the range along the path from one node to the next: along the local x axis of its
// rotation, long enough to reach the range beyond both nodes.
V_CapsuleShape SoundRangeCapsule(const V_Vector& from, const V_Vector& to, float range)
{
    V_CapsuleShape capsule;
    const V_Vector along = to - from;
    const float length = along.Magnitude();
    capsule.m_Position = V_Vector((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, (from.z + to.z) * 0.5f);
    capsule.m_Radius = range;
    // Nodes 10 apart with a range of 3 give a length of 16.
    capsule.m_Length = length + 2.0f * range;
    // Two nodes at the same point have no direction: the capsule keeps its default orientation,
    // and nothing is divided by zero.
    if (length > 0.0f)
    {
        const V_Vector direction(along.x / length, along.y / length, along.z / length);
        const V_Vector xAxis(1.0f, 0.0f, 0.0f);
        V_Vector axis = V_Cross(xAxis, direction);
        // Rounding can push the dot product slightly past 1, where acos would return NaN.
        const float angle = std::acos(std::clamp(xAxis.Dot(direction), -1.0f, 1.0f));
        // Pointing back along x the turn is half a circle about any axis across it.
        if (axis.Magnitude() < 1e-6f)
            axis = V_Vector(0.0f, 0.0f, 1.0f);
        // The cross product is as long as the sine of the angle, so it needs normalizing. Along
        // positive x it vanishes too, but the angle is 0 there and the substitute axis turns
        // nothing.
        axis.Normalize();
        capsule.m_Orientation.SetAxisAngle(axis, angle);
    }
    return capsule;
}

// Compares exactly, without a tolerance: to find a node, callers must pass its stored position and
// not one computed anew.
bool SamePoint(const V_Vector& a, const V_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The playing event of a handle, when the engine runs and the event is still alive.
V_SoundEvent* LiveSoundEvent(uint32_t handle)
{
    if (handle == 0 || !V_SoundEventManager::IsInitialized())
        return nullptr;
    return V_SoundEventManager::FindEvent(handle);
}
} // namespace

Editor_Sound::Editor_Sound()
{
    m_Nodes.Init(128, 128);
    m_FollowsTerrain = 1;
}

Editor_Sound::~Editor_Sound()
{
    // Once the sound is gone its handle is gone too, so the event is stopped first.
    StopEvent();
    Editor_MarkerModel::Destroy(m_pModel);
}

void Editor_Sound::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_SoundManager.GetVisibleItems().AddTail(this);
}

void Editor_Sound::Reset()
{
    Editor_Placeable::Reset();
    m_Nodes.Clear();
    m_NumNodes = 0;
    m_NumSelectedNodes = 0;
    StopEvent();
    m_SoundEventIndex = 0xFFFFFFFFu;
    m_IsPlaying = false;
    m_Volume = 0.0f;
    m_MinimumRange = 0.0f;
    m_MaximumRange = 0.0f;
    Editor_MarkerModel::Destroy(m_pModel);
    m_SoundNodePositions.clear();
    m_IsGameVolumeOverride = false;
}

void Editor_Sound::StopEvent()
{
    if (LiveSoundEvent(m_hPlaying) != nullptr)
        V_SoundEventManager::StopEvent(m_hPlaying, 0.0f);
    // The handle is dropped even when the event has already ended or the engine is not running, so
    // that Play can start afresh. m_IsPlaying is not touched here; Stop clears it as well.
    m_hPlaying = 0;
}

bool Editor_Sound::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    V_Vector direction = end - start;
    direction.Normalize();
    const V_Ray ray(start, direction);
    bool hit = false;
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
    {
        V_Vector entry;
        // The loop does not end at the first hit, because each node's highlight has to be set or
        // cleared for this ray.
        pNode->element.m_IsHighlighted = ray.IntersectsSphere(pNode->element.m_Position, kSoundNodePickRadius, entry);
        hit = hit || pNode->element.m_IsHighlighted;
    }
    return hit;
}

void Editor_Sound::DropToTerrain()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        {
            Editor_SoundNode& node = pNode->element;
            node.m_Position.z = pDoc->m_TerrainManager.GetHeight(m_TerrainLayer, node.m_Position.x, node.m_Position.y) +
                                node.m_HeightOffset;
        }
    // The nodes are placed first, since the sound takes its position from the first of them.
    // Without nodes it drops like other placeables.
    if (!StandAtFirstNode())
        Editor_Placeable::DropToTerrain();
}

bool Editor_Sound::SeatOnTerrain(const V_Terrain& terrain)
{
    bool moved = false;
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
    {
        Editor_SoundNode& node = pNode->element;
        const float seatHeight = terrain.GetHeightAt(node.m_Position.x, node.m_Position.y) + node.m_HeightOffset;
        // Nodes already at their height are left alone, so seating the sound twice on the same
        // terrain does not report a move again.
        if (IsSeatedAt(node.m_Position.z, seatHeight))
            continue;
        node.m_Position.z = seatHeight;
        moved = true;
    }
    if (moved)
    {
        RebuildNodePositions();
        // A single node carries its playing event along; a path plays from its new nodes when next started.
        if (V_SoundEvent* pEvent = m_NumNodes == 1 ? LiveSoundEvent(m_hPlaying) : nullptr)
            pEvent->SetPosition(m_Nodes.GetHeadNode()->element.m_Position);
    }
    // The sound's own position may be off its first node even when no node moved, so it is
    // compared separately for the result.
    const V_Vector before = m_Position;
    StandAtFirstNode();
    return moved || !(before == m_Position);
}

// Returns false only when there are no nodes; true does not mean that the sound was moved.
bool Editor_Sound::StandAtFirstNode()
{
    const auto* pFirst = m_Nodes.GetHeadNode();
    if (pFirst == nullptr)
        return false;
    const V_Vector& first = pFirst->element.m_Position;
    if (first.x != m_Position.x || first.y != m_Position.y || !IsSeatedAt(m_Position.z, first.z))
        SetPosition(first);
    return true;
}

void Editor_Sound::SetModel(V_Model* pModel)
{
    // Setting the same model again must not destroy it, as the pointer is kept just below.
    if (pModel != m_pModel)
        Editor_MarkerModel::Destroy(m_pModel);
    m_pModel = pModel;
}

void Editor_Sound::UpdateBounds()
{
    Editor_MarkerModel::UpdateBounds(*this, m_pModel);
}

void Editor_Sound::Draw()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bool lighting = false;
    const Editor_SoundNode* pPrevious = nullptr;
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
    {
        const Editor_SoundNode& node = pNode->element;
        V_Matrix world;
        world.SetTranslation(node.m_Position);
        const bool lightingBefore = Editor_MarkerModel::DrawUnlit(*pDoc, m_pModel, world);
        // Only the first call reports the lighting from before this method; the later ones follow
        // a DrawUnlit that has already run. The value is put back after the loop.
        if (pPrevious == nullptr)
            lighting = lightingBefore;
        if (pDoc->m_ShowSoundRanges)
        {
            if (node.m_IsHighlighted && pDoc->m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE)
                V_RUTSphere::DrawWire(kSoundNodePickRadius, V_COLOR_GREEN, 8, 6, 12);
            if (m_NumNodes == 1)
                V_RUTSphere::DrawWire(m_MinimumRange, V_COLOR_ORANGE, 8, 6, 12);
            else if (pPrevious != nullptr)
                V_RUTCapsule::DrawWire(SoundRangeCapsule(pPrevious->m_Position, node.m_Position, m_MinimumRange), 12,
                                       V_COLOR_ORANGE);
        }
        // Each node is joined to the one before it, so 4 nodes are shown with 3 capsules.
        pPrevious = &node;
    }
    V_Rasterizer::EnableLighting(lighting);
}

// Returns the handle of the event, which is the present one if the sound already plays, or 0 when
// no sound event is chosen or there are no nodes.
uint32_t Editor_Sound::Play()
{
    if (m_hPlaying != 0)
    {
        // A handle kept while m_IsPlaying is off counts as stale: Stop clears it, and the code
        // goes on to start a new event.
        if (!m_IsPlaying)
            Stop();
        if (m_hPlaying != 0)
            return m_hPlaying;
    }
    if (m_SoundEventIndex == 0xFFFFFFFFu)
    {
        m_IsPlaying = false;
        return 0;
    }
    if (m_NumNodes == 0)
        return 0;
    // A path is read from m_SoundNodePositions with m_NumNodes as its length, so the two must
    // agree. The range passed last is m_MinimumRange, the same one Draw shows in orange.
    if (m_NumNodes == 1)
        m_hPlaying = Editor_SoundManager::PlaySound(m_Nodes.GetHeadNode()->element.m_Position, m_SoundEventIndex, 0,
                                                    m_Volume, kSoundMinimumDistance, m_MinimumRange);
    else
        m_hPlaying = Editor_SoundManager::PlaySoundPath(m_SoundEventIndex, m_SoundNodePositions.data(), m_NumNodes, 0,
                                                        m_Volume, kSoundMinimumDistance, m_MinimumRange);
    // Set even if the engine returned 0; the next Play then tries again, because it finds no
    // handle.
    m_IsPlaying = true;
    return m_hPlaying;
}

void Editor_Sound::Stop()
{
    if (m_hPlaying != 0)
        StopEvent();
    m_IsPlaying = false;
}

void Editor_Sound::SetVolume(float volume)
{
    // The value is kept as given and limited only for the live event: 1.4 is stored, but the event
    // gets 1.0.
    m_Volume = volume;
    if (V_SoundEvent* pEvent = LiveSoundEvent(m_hPlaying))
        pEvent->SetVolume(std::clamp(volume, 0.0f, 1.0f), kSoundVolumeFade);
}

void Editor_Sound::AddNode(const V_Vector& position, uint32_t guid)
{
    Editor_SoundNode node;
    node.m_GUID = guid;
    node.m_Position = position;
    // Finds the first node with a greater GUID, which keeps the list sorted: 5 added to 3 and 7
    // goes before 7. An equal GUID goes after those already there.
    auto* pNext = m_Nodes.GetHeadNode();
    while (pNext != nullptr && pNext->element.m_GUID <= guid)
        pNext = pNext->next;
    if (pNext != nullptr)
        m_Nodes.InsertBefore(node, pNext);
    else
        m_Nodes.AddTail(node);
    ++m_NumNodes;
    // A single node plays straight from the list. From the second on the sound is a path, so an
    // event started with the old nodes is stopped and the flat copy rebuilt.
    if (m_NumNodes >= 2)
    {
        Stop();
        RebuildNodePositions();
    }
}

void Editor_Sound::RemoveNode(const V_Vector& position)
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
    {
        if (!SamePoint(pNode->element.m_Position, position))
            continue;
        // Read before Remove, which takes the element away together with its flag.
        if (pNode->element.m_IsSelected)
            --m_NumSelectedNodes;
        m_Nodes.Remove(pNode);
        --m_NumNodes;
        break;
    }
    // Also reached when no node matched, so the sound is silent after this call in either case.
    StopEvent();
    m_IsPlaying = false;
    RebuildNodePositions();
}

void Editor_Sound::MoveNode(uint32_t guid, const V_Vector& position)
{
    Editor_SoundNode* pMoved = FindNode(guid);
    if (pMoved != nullptr)
        pMoved->m_Position = position;
    // With a single node the sound itself moves to the position, even if the GUID was not found.
    if (m_NumNodes == 1)
    {
        V_BaseObject::SetPosition(position);
        UpdateCuller();
        if (pMoved != nullptr)
            m_HeightOffset = pMoved->m_HeightOffset;
        // A single node moves its playing event along; the sound keeps playing.
        if (V_SoundEvent* pEvent = LiveSoundEvent(m_hPlaying))
            pEvent->SetPosition(position);
    }
    else if (m_NumNodes >= 2)
    {
        // The path event was started with the old positions, so it is stopped and the caller has
        // to start it again.
        Stop();
        RebuildNodePositions();
    }
}

Editor_SoundNode* Editor_Sound::FindNodeAtPosition(const V_Vector& position)
{
    // Casting const away is allowed here, because this overload is called on a sound that is not
    // const.
    return const_cast<Editor_SoundNode*>(std::as_const(*this).FindNodeAtPosition(position));
}

const Editor_SoundNode* Editor_Sound::FindNodeAtPosition(const V_Vector& position) const
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (SamePoint(pNode->element.m_Position, position))
            return &pNode->element;
    return nullptr;
}

Editor_SoundNode* Editor_Sound::FindNode(uint32_t guid)
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (pNode->element.m_GUID == guid)
            return &pNode->element;
    return nullptr;
}

void Editor_Sound::SelectNode(const V_Vector& position)
{
    Editor_SoundNode* pNode = FindNodeAtPosition(position);
    // Returning early for a selected node keeps m_NumSelectedNodes from counting it twice.
    if (pNode == nullptr || pNode->m_IsSelected)
        return;
    pNode->m_IsSelected = true;
    m_IsSelected = 1;
    ++m_NumSelectedNodes;
}

void Editor_Sound::DeselectNode(const V_Vector& position)
{
    Editor_SoundNode* pNode = FindNodeAtPosition(position);
    if (pNode == nullptr || !pNode->m_IsSelected)
        return;
    pNode->m_IsSelected = false;
    --m_NumSelectedNodes;
    // The sound stays selected as long as one of its nodes is: with two selected, deselecting one
    // leaves the count at 1 and the flag set.
    if (m_NumSelectedNodes == 0)
        m_IsSelected = 0;
}

void Editor_Sound::SelectAllNodes()
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (!pNode->element.m_IsSelected)
        {
            pNode->element.m_IsSelected = true;
            ++m_NumSelectedNodes;
        }
    // Set even for a sound without nodes, whose count then stays 0.
    m_IsSelected = 1;
}

void Editor_Sound::DeselectAllNodes()
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (pNode->element.m_IsSelected)
        {
            pNode->element.m_IsSelected = false;
            --m_NumSelectedNodes;
        }
    m_IsSelected = 0;
}

// First means lowest GUID, not nearest to the start of the picking ray.
Editor_SoundNode* Editor_Sound::GetFirstHighlightedNode()
{
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (pNode->element.m_IsHighlighted)
            return &pNode->element;
    return nullptr;
}

void Editor_Sound::GetSelectedNodes(V_PointerList<Editor_SoundNode>* pNodes)
{
    if (pNodes == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNodes", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The node list is kept in GUID order already.
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        if (pNode->element.m_IsSelected)
        {
            // The list passed in may already hold nodes, so each one is placed by GUID: 4 goes
            // between 2 and 9. The pointers lead into m_Nodes and are valid only until that node
            // is removed or the list is cleared.
            auto* pAt = pNodes->GetHeadNode();
            while (pAt != nullptr && pAt->element->m_GUID <= pNode->element.m_GUID)
                pAt = pAt->next;
            if (pAt != nullptr)
                pNodes->InsertBefore(&pNode->element, pAt);
            else
                pNodes->AddTail(&pNode->element);
        }
}

bool Editor_Sound::MoveBy(const V_Vector& delta)
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return false;
    V_Vector position = m_Position;
    position.x += delta.x;
    position.y += delta.y;
    position.z += delta.z;
    const float width = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float depth = pDoc->m_LevelSystem.GetTopLayerDepth();
    // Checked before anything changes, so a refused move leaves the sound and its nodes as they
    // were. Zero is allowed but the far edge is not: at width 100, moving from 99.5 by 0.5 is
    // refused.
    if (position.x >= width || position.x < 0.0f || position.y >= depth || position.y < 0.0f)
        return false;
    SetPosition(position);
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
    {
        pNode->element.m_Position.x += delta.x;
        pNode->element.m_Position.y += delta.y;
        pNode->element.m_Position.z += delta.z;
    }
    return true;
}

void Editor_Sound::CopyFrom(const Editor_Sound& other)
{
    CopyPlaceableData(other, *this);
    // The other sound must not be this one, since the nodes are cleared before they are read.
    // Appending them in the other's order keeps the sorting by GUID.
    m_Nodes.Clear();
    for (auto* pNode = other.m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        m_Nodes.AddTail(pNode->element);
    m_NumNodes = other.m_NumNodes;
    m_NumSelectedNodes = other.m_NumSelectedNodes;
    StopEvent();
    m_SoundEventIndex = other.m_SoundEventIndex;
    // The flag is copied but the other sound's handle is not, so nothing is heard until Play is
    // called.
    m_IsPlaying = other.m_IsPlaying;
    m_Volume = other.m_Volume;
    m_MinimumRange = other.m_MinimumRange;
    m_MaximumRange = other.m_MaximumRange;
    m_IsGameVolumeOverride = other.m_IsGameVolumeOverride;
    m_SoundNodePositions.clear();
    // Built from the nodes just copied, and left empty when the source has no flat copy, as with a
    // sound given a single node.
    if (!other.m_SoundNodePositions.empty())
        RebuildNodePositions();
}

// Gives one entry per node in list order, which matches the count that Play passes along.
void Editor_Sound::RebuildNodePositions()
{
    m_SoundNodePositions.clear();
    for (auto* pNode = m_Nodes.GetHeadNode(); pNode; pNode = pNode->next)
        m_SoundNodePositions.push_back(pNode->element.m_Position);
}
