// Seating the placed items on the ground after height strokes, undo and redo: an item that already stands where its
// ground puts it stays as it is, and a stroke and its undo leave every item of the sample level where it stood.

#include "HistorySteps.h"
#include "RasterViewLevelFixture.h"
#include "SampleDataCache.h"
#include "SampleEditorLevel.h"
#include "ScriptedMessageBoxes.h"

#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MarkerTypeManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Where every placed item of a kind that is seated on the ground stands, by kind and GUID; a sound adds its nodes.
using Positions = std::map<std::string, V_Vector>;

std::string Key(const char* kind, uint32_t guid, int node = -1)
{
    return std::string(kind) + " " + std::to_string(guid) + (node >= 0 ? " node " + std::to_string(node) : "");
}

void Collect(const char* kind, V_PointerList<Editor_Placeable>& items, Positions& positions)
{
    for (auto* node = items.GetHeadNode(); node; node = node->next)
        positions[Key(kind, node->element->GetGUID())] = node->element->GetPosition();
}

Positions Seated(CMedDoc& doc)
{
    Positions positions;
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    Collect("unit", hub.m_UnitManager.GetItems(), positions);
    Collect("building", hub.m_BuildingManager.GetItems(), positions);
    Collect("object", hub.m_ObjectManager.GetItems(), positions);
    Collect("effect", hub.m_EffectManager.GetItems(), positions);
    Collect("decal", hub.m_DecalManager.GetItems(), positions);
    Collect("light", doc.m_LightManager.GetItems(), positions);
    for (uint32_t type = 0; type < doc.m_MarkerManager.GetNumMarkerTypes(); ++type)
        Collect("marker", doc.m_MarkerManager.GetMarkerTypeManager(type)->GetItems(), positions);
    Collect("sound", doc.m_SoundManager.GetItems(), positions);
    for (auto* node = doc.m_SoundManager.GetItems().GetHeadNode(); node; node = node->next)
    {
        int index = 0;
        for (auto* pNode = static_cast<Editor_Sound*>(node->element)->GetNodeList().GetHeadNode(); pNode;
             pNode = pNode->next)
            positions[Key("sound", node->element->GetGUID(), index++)] = pNode->element.m_Position;
    }
    return positions;
}

// The items whose position differs, with both positions.
std::string Moved(const Positions& before, const Positions& after)
{
    std::string moved;
    for (const auto& [key, position] : before)
    {
        const auto found = after.find(key);
        if (found == after.end())
            moved += key + " went; ";
        else if (found->second.x != position.x || found->second.y != position.y || found->second.z != position.z)
            moved += key + " z " + std::to_string(position.z) + " -> " + std::to_string(found->second.z) + "; ";
    }
    return moved;
}

class PlaceableReseat : public RasterViewLevelFixture
{
protected:
    void OpenSampleLevel()
    {
        ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
        StartEngine();
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().OnOpenDocument(DataFolder().Path(SampleEditorLevel::kPath).c_str()));
        Doc().m_MaxHistorySize = 1000;
        Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    }

    // A raise stroke of a 9 x 9 brush through the view, across the ground at the point.
    void RaiseAt(const V_Vector& point)
    {
        CMedDoc& doc = Doc();
        doc.m_EditMode = EDITMODE_TERRAIN;
        doc.m_TerrainTool = TERRAINTOOL_RAISE;
        doc.m_BrushFootprintMode = 0;
        doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = 9;
        doc.m_CurrentBrush.m_Rate = 1.0f;
        doc.m_CurrentBrush.BuildWeights();
        LookAt(V_Vector(point.x, point.y - 14.0f, point.z + 16.0f), point);
        Frame();
        const CPoint at = ScreenOf(point);
        Tick(CPoint(at.x + 1, at.y), false);
        for (int32_t tick = 0; tick < 4; ++tick)
            Tick(CPoint(at.x + tick, at.y), true);
        Tick(CPoint(at.x + 4, at.y), false);
    }
};

// The sample level stores every seated item where its ground and height offset put it, so seating moves none of
// them; a stroke by the camp fire lifts what stands under the brush and nothing else, and its undo and redo put
// every item back where the ground they leave puts it, bit for bit.
TEST_F(PlaceableReseat, AStrokeAndItsUndoLeaveEverySampleItemWhereItStood)
{
    OpenSampleLevel();
    const Positions opened = Seated(Doc());
    ASSERT_GT(opened.size(), 15u);
    Doc().DropAllPlaceablesToTerrain();
    EXPECT_EQ(Moved(opened, Seated(Doc())), "");

    const V_Vector campFire(22.0f, 18.0f, Doc().m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 22.0f, 18.0f));
    RaiseAt(campFire);
    const Positions raised = Seated(Doc());
    for (const auto& [key, position] : opened)
    {
        SCOPED_TRACE(key);
        const V_Vector now = raised.at(key);
        const float reach = std::hypot(position.x - campFire.x, position.y - campFire.y);
        if (reach > 10.0f)
        {
            EXPECT_EQ(now.z, position.z) << "far from the stroke";
        }
        EXPECT_EQ(now.x, position.x);
        EXPECT_EQ(now.y, position.y);
    }
    EXPECT_GT(raised.at(Key("effect", 110)).z, opened.at(Key("effect", 110)).z + 0.5f) << "the camp fire rose";

    Doc().Undo();
    EXPECT_EQ(Moved(opened, Seated(Doc())), "");
    Doc().Redo();
    EXPECT_EQ(Moved(raised, Seated(Doc())), "");
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), 0u);
}
} // namespace
