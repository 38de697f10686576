#pragma once
// The slope node sets of one terrain layer and their nodes: the manager owns the sets, each set owns its chain of
// nodes, and the placeable lists (all nodes by GUID, the selection, the nodes in view) only refer to them.

#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/terrain/SlopeNodeSet.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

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

    // A new set of the name on the layer, appended; the caller has checked the name.
    bool CreateSlopeNodeSet(const V_String& name, uint32_t terrainLayer);
    // False when this very set is listed already.
    bool AddSlopeNodeSet(SlopeNodeSet* pSlopeNodeSet);
    // The first set whose name is exactly the given one (case included); null when none.
    SlopeNodeSet* FindSlopeNodeSet(const V_String& name) const;
    // A click on the nodes: the placeable selection at the segment.
    bool SelectNodeAt(const V_Vector& start, const V_Vector& end, bool add, bool toggle);

    V_PointerList<SlopeNodeSet>& GetSlopeNodeSets() { return m_SlopeNodeSets; }

private:
    V_PointerList<SlopeNodeSet> m_SlopeNodeSets;
};
