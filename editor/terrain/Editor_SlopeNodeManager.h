#pragma once
// The slope node sets of one terrain layer and their nodes: the manager owns the sets, each set owns its chain of
// nodes, and the placeable lists (all nodes by GUID, the selection, the nodes in view) only refer to them.

#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/terrain/SlopeNodeSet.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_SlopeNode;

// Where a placed node joins its set's chain.
enum SLOPE_NODE_INSERT_MODE : uint32_t
{
    SLOPE_NODE_INSERT_APPEND = 0,
    SLOPE_NODE_INSERT_BEFORE = 1,
    SLOPE_NODE_INSERT_AFTER = 2,
};

class Editor_SlopeNodeManager : public Editor_PlaceableManager
{
public:
    Editor_SlopeNodeManager();
    ~Editor_SlopeNodeManager() override;

    // The first call keeps the document and starts with no set; later ones change nothing.
    bool Initialize(CMedDoc* pDoc) override;
    // Deletes every set with its nodes; the nodes leave the placeable lists first. False when not initialised.
    bool Shutdown() override;
    // Nodes are made by their commands, never through the generic placement.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;
    // The sets' chains, in the terrain mode's slope node tool only.
    void DrawItems() override;

    // A new node of the document's slope angle and width in the named set, named from the next node number and
    // joined to the chain by the insert mode (before or after the selected node when it is one of this chain's).
    // False, making nothing, when its marker model does not load or its place in the chain is taken.
    bool AddSlopeNode(uint32_t guid, uint32_t terrainLayer, const V_Vector& position, uint32_t nextNodeNumber,
                      const V_String& setName, uint32_t insertMode);
    // Every node of the name, in every set, leaves its chain and the lists and is deleted.
    void DeleteSlopeNode(CMedDoc* pDoc, const V_String& name);
    // This very node leaves its chain and the lists and is deleted; false when no set holds it.
    bool DeleteSlopeNode(Editor_SlopeNode* pNode);
    Editor_SlopeNode* FindSlopeNode(uint32_t guid) const;

    // Files a node that a set owns among the manager's items and in the culler, or takes it out of them again.
    void RegisterNode(Editor_SlopeNode* pNode);
    void UnregisterNode(Editor_SlopeNode* pNode);
    // Every node of the set.
    void RegisterNodes(const SlopeNodeSet& set);
    void UnregisterNodes(const SlopeNodeSet& set);

    // A new set of the name on the layer, appended; the caller has checked the name.
    bool CreateSlopeNodeSet(const V_String& name, uint32_t terrainLayer);
    // False when this very set is listed already.
    bool AddSlopeNodeSet(SlopeNodeSet* pSlopeNodeSet);
    // The first set whose name is exactly the given one (case included); null when none.
    SlopeNodeSet* FindSlopeNodeSet(const V_String& name) const;
    // A click on the nodes: the placeable selection at the segment, shown in the Properties bar.
    bool SelectNodeAt(const V_Vector& start, const V_Vector& end, bool add, bool toggle);
    // The Properties bar shows the selected nodes.
    void ShowSelection();

    V_PointerList<SlopeNodeSet>& GetSlopeNodeSets() { return m_SlopeNodeSets; }
    const V_PointerList<SlopeNodeSet>& GetSlopeNodeSets() const { return m_SlopeNodeSets; }

private:
    V_PointerList<SlopeNodeSet> m_SlopeNodeSets;
};
