#pragma once
// A new level shown by the 3D view for the slope node tests: nodes placed into named sets of a layer as the place
// command places them, picked by name, and their chains read back by name.

#include "RasterViewLevelFixture.h"

#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <string>
#include <vector>

namespace MedTest
{
class SlopeNodeLevel : public RasterViewLevelFixture
{
protected:
    void StartSlopeLevel()
    {
        StartLevel();
        Doc().m_EditMode = EDITMODE_TERRAIN;
        Doc().m_TerrainTool = TERRAINTOOL_SLOPENODES;
    }

    Editor_Terrain& Top() { return *Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP); }
    Editor_SlopeNodeManager& Nodes() { return Top().GetSlopeNodeManager(); }

    // A node of a fresh GUID named from the set's counter, on the given layer (the top one unless told).
    bool Place(const V_String& setName, const V_Vector& position, uint32_t insertMode = SLOPE_NODE_INSERT_APPEND,
               Editor_Terrain* pTerrain = nullptr)
    {
        Editor_Terrain& terrain = pTerrain != nullptr ? *pTerrain : Top();
        Editor_SlopeNodeManager& manager = terrain.GetSlopeNodeManager();
        const SlopeNodeSet* pSet = manager.FindSlopeNodeSet(setName);
        if (pSet == nullptr)
            return false;
        return manager.AddSlopeNode(Doc().TakeNextGUID(), static_cast<uint32_t>(terrain.GetTerrainLayer()), position,
                                    pSet->m_UniqueIDForNextNode, setName, insertMode);
    }

    Editor_SlopeNode* FindNode(const char16_t* name)
    {
        for (auto* hSet = Nodes().GetSlopeNodeSets().GetHeadNode(); hSet; hSet = hSet->next)
            if (Editor_SlopeNode* pNode = hSet->element->FindNodeByName(V_String(name)))
                return pNode;
        return nullptr;
    }

    // The node becomes the only selected one.
    void Select(const char16_t* name)
    {
        Nodes().ClearSelection();
        Editor_SlopeNode* pNode = FindNode(name);
        ASSERT_NE(pNode, nullptr) << VorneTest::ToUtf8(name);
        Nodes().SelectItem(pNode);
    }

    std::vector<std::u16string> ChainNames(const char16_t* setName)
    {
        std::vector<std::u16string> names;
        const SlopeNodeSet* pSet = Nodes().FindSlopeNodeSet(V_String(setName));
        for (auto* hNode = pSet != nullptr ? pSet->m_Nodes.GetHeadNode() : nullptr; hNode; hNode = hNode->next)
        {
            V_String name;
            hNode->element->GetName(name);
            names.push_back(Text(name));
        }
        return names;
    }
};
} // namespace MedTest
