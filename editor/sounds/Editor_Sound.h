#pragma once
// One world sound of the map: an event of the "SoundEvents" table played at one node or along the path of its
// nodes, shown by a marker model at every node. The sound manager makes and keeps them; the level keeps their
// records.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>
#include <vector>

// The model of every sound marker.
inline constexpr uint32_t SOUND_MARKER_MODEL_ID = 1481;

struct Editor_SoundNode
{
    uint32_t m_GUID = 0xFFFFFFFFu;
    V_Vector m_Position;
    V_Vector m_PreviousPosition; // before a drag or a property edit: the old position of the move command
    bool m_IsSelected = false;
    bool m_IsHighlighted = false; // under the cursor
    float m_HeightOffset = 0.0f;
};

class Editor_Sound : public Editor_Placeable
{
public:
    Editor_Sound();
    ~Editor_Sound() override;

    void AddToVisibleList() override;
    // Also stops the playing event and forgets every node, value and the model.
    void Reset() override;
    // Highlights the nodes whose sphere of radius 1 the segment meets; true when any was hit.
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end) override;
    // Every node onto the ground plus its height offset; the sound stands where its first node stands (the placeable's
    // own drop when it has none).
    void DropToTerrain() override;
    // The same over the layer's engine terrain, leaving alone what already stands there; whether anything moved.
    bool SeatOnTerrain(const V_Terrain& terrain);
    void SetModel(V_Model* pModel) override;
    void SetModelID(uint32_t modelID) override { m_ModelID = modelID; }
    V_Model* GetModel() const override { return m_pModel; }
    uint32_t GetModelID() const override { return m_ModelID; }
    void UpdateBounds() override;
    // The marker at every node; with the range option the range round a single node or the capsules between
    // nodes, and the hover sphere of a node under the cursor in the select sub-mode.
    void Draw() override;

    // Starts the event at the node or along the nodes; the handle (0 when nothing started or no event).
    uint32_t Play();
    void Stop();
    // Starts the sound again when an edit stopped it; one that plays keeps its event.
    void PlayUnlessPlaying()
    {
        if (!m_IsPlaying)
            Play();
    }
    // The stored volume keeps the value; a playing event hears it clamped to 0..1, faded over half a second.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }

    // Inserted in GUID order; with two nodes or more the sound stops and the path is rebuilt (the caller restarts).
    void AddNode(const V_Vector& position, uint32_t guid);
    // The first node exactly at the position goes; the sound stops and the path is rebuilt either way.
    void RemoveNode(const V_Vector& position);
    void MoveNode(uint32_t guid, const V_Vector& position);
    Editor_SoundNode* FindNodeAtPosition(const V_Vector& position);
    const Editor_SoundNode* FindNodeAtPosition(const V_Vector& position) const;
    Editor_SoundNode* FindNode(uint32_t guid);
    void SelectNode(const V_Vector& position);
    void DeselectNode(const V_Vector& position);
    void SelectAllNodes();
    void DeselectAllNodes();
    Editor_SoundNode* GetFirstHighlightedNode();
    // Every selected node, in ascending GUID order.
    void GetSelectedNodes(V_PointerList<Editor_SoundNode>* pNodes);
    // The whole sound by the delta; false (nothing moved) when it would leave the top layer.
    bool MoveBy(const V_Vector& delta);
    // Placeable data, nodes and values; the model and its ID stay, the playing event stops.
    void CopyFrom(const Editor_Sound& other);

    V_CopyList<Editor_SoundNode>& GetNodeList() { return m_Nodes; }
    const V_CopyList<Editor_SoundNode>& GetNodeList() const { return m_Nodes; }
    uint32_t GetNumNodes() const { return m_NumNodes; }
    uint32_t GetNumSelectedNodes() const { return m_NumSelectedNodes; }
    const std::vector<V_Vector>& GetNodePositions() const { return m_SoundNodePositions; }
    uint32_t GetPlayingHandle() const { return m_hPlaying; }
    bool IsPlaying() const { return m_IsPlaying; }
    void SetSoundEventIndex(uint32_t index) { m_SoundEventIndex = index; }
    uint32_t GetSoundEventIndex() const { return m_SoundEventIndex; }
    void SetMinimumRange(float range) { m_MinimumRange = range; }
    float GetMinimumRange() const { return m_MinimumRange; }
    void SetMaximumRange(float range) { m_MaximumRange = range; }
    float GetMaximumRange() const { return m_MaximumRange; }
    void SetGameVolumeOverride(bool isOverride) { m_IsGameVolumeOverride = isOverride; }
    bool IsGameVolumeOverride() const { return m_IsGameVolumeOverride; }

private:
    void RebuildNodePositions();
    // The sound's own position (its marker and culler entry) is its first node's, as the level's import sets it;
    // false without nodes.
    bool StandAtFirstNode();
    // Stops the engine event at once and forgets the handle.
    void StopEvent();

    V_CopyList<Editor_SoundNode> m_Nodes;
    // The nodes' positions in list order, handed to the engine for a path of two nodes or more.
    std::vector<V_Vector> m_SoundNodePositions;
    uint32_t m_NumNodes = 0;
    uint32_t m_NumSelectedNodes = 0;
    uint32_t m_hPlaying = 0;
    uint32_t m_SoundEventIndex = 0xFFFFFFFFu;
    bool m_IsPlaying = false;
    float m_Volume = 0.0f;
    float m_MinimumRange = 0.0f;
    float m_MaximumRange = 0.0f;
    V_Model* m_pModel = nullptr;
    uint32_t m_ModelID = 0xFFFFFFFFu;
    bool m_IsGameVolumeOverride = false;
};
