/*
 * Checks that markers, sounds and lights survive the level file, and that marker records read from
 * a level are validated before they become markers. The first test builds items through the
 * document's managers, sends them through a save and reopen, then looks each one up again by GUID
 * and compares its values. The second skips saving: it places hand-made records in the level
 * system and runs the marker import on them directly. Both need ground under the items and the
 * models that the fixture's setup starts.
 */
#include "MarkupFixture.h"

#include "sampledata/level/SampleLevel.h"

#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"

#include <bit>

using namespace MedTest;

namespace
{
// Markers, sounds and lights through the level file as Save and Open take them.
class MarkupRecords : public MarkupFixture
{
protected:
    // Export, the level file's bytes, a fresh level read from them and the import, as Save and Open do.
    void SaveAndOpen()
    {
        // The callback ignores the document it is handed, because GiveFlatGround already works on
        // the fixture's own. It lends flat ground at height 2, the level against which the
        // expected height offsets below are worked out.
        ReopenThroughLevelFile(1000, [this](CMedDoc&) { GiveFlatGround(); });
    }

};
} // namespace

// Values are chosen so that a lost, swapped or defaulted field shows up: nearly every number
// differs from its neighbours. Item pointers taken before SaveAndOpen are not used after it; the
// document and its managers are, since they stay the same objects while their contents are
// replaced.
TEST_F(MarkupRecords, MarkersSoundsAndLightsComeBackFromTheLevelFile)
{
    CMedDoc& doc = Doc();
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    Editor_Marker* pWaypoint = markers.CreateMarker(1, 10);
    ASSERT_NE(pWaypoint, nullptr);
    pWaypoint->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    // No height offset is set on this marker. Its z is 3.5 over ground at 2, so the reopened
    // marker must report an offset of 1.5.
    pWaypoint->SetPosition(V_Vector(3.0f, 4.0f, kMarkupGround + 1.5f));
    ASSERT_EQ(pWaypoint->GetNumProperties(), 2u);
    // The first property is read as a float and the second as an integer, so both kinds of value
    // go through the record.
    pWaypoint->GetProperties()[0].m_FloatValue = 7.25f;
    pWaypoint->GetProperties()[1].m_IntValue = 3;
    // Six properties, one more than a record carries.
    Editor_Marker* pSpawn = markers.CreateMarker(3, 11);
    ASSERT_NE(pSpawn, nullptr);
    pSpawn->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pSpawn->SetPosition(V_Vector(9.0f, 9.0f, kMarkupGround));
    ASSERT_EQ(pSpawn->GetNumProperties(), 6u);
    // Slots hold 100 to 105, each its own number, so a shifted or swapped slot cannot pass
    // unnoticed. Only 100 to 104 are expected back.
    for (uint32_t i = 0; i < 6; ++i)
        pSpawn->GetProperties()[i].m_IntValue = static_cast<int32_t>(100 + i);
    Editor_Marker* pRally = markers.CreateMarker(0, 12);
    ASSERT_NE(pRally, nullptr);
    pRally->SetTerrainLayer(V_TERRAIN_LAYER_TOP);

    auto* pPath = static_cast<Editor_Sound*>(doc.m_SoundManager.CreateItem(1, 20));
    ASSERT_NE(pPath, nullptr);
    pPath->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    // Node 22 is added before node 21 on purpose, so that the order after loading can be told
    // apart from the order of insertion.
    pPath->AddNode(V_Vector(8.0f, 5.0f, 4.5f), 22);
    pPath->AddNode(V_Vector(5.0f, 5.0f, 4.0f), 21);
    // The offsets match the node heights over ground at 2: 4.0 gives 2.0 for node 21, and 4.5
    // gives 2.5 for node 22.
    pPath->FindNode(21)->m_HeightOffset = 2.0f;
    pPath->FindNode(22)->m_HeightOffset = 2.5f;
    pPath->SetHeightOffset(2.0f);
    pPath->SetVolume(0.7f);
    pPath->SetMinimumRange(12.0f);
    pPath->SetMaximumRange(30.0f);
    pPath->SetGameVolumeOverride(true);
    auto* pPoint = static_cast<Editor_Sound*>(doc.m_SoundManager.CreateItem(2, 30));
    ASSERT_NE(pPoint, nullptr);
    pPoint->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    // This node lies exactly at ground height and no offset is set, the counterpart to the raised
    // path above.
    pPoint->AddNode(V_Vector(1.0f, 2.0f, kMarkupGround), 31);

    Editor_Light* pLight = doc.m_LightManager.CreatePointLight(40, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pLight, nullptr);
    // The third argument is the colour that is checked as m_Color after loading; the black one is
    // not compared.
    Editor_LightKeyFrame* pDusk = pLight->AddKeyFrame(0.5f, V_COLOR_BLACK, V_Color(0xFFFF0000u));
    pDusk->m_Radius = 12.0f;
    pDusk->m_Intensity = 0.5f;
    pDusk->m_ConstantAttenuation = 0.25f;
    pDusk->m_LinearAttenuation = 0.5f;
    pDusk->m_QuadraticAttenuation = 0.125f;
    pDusk->m_IsEnabled = 1;
    pDusk->m_KeyFrameFlag = 9;
    pLight->SetHeightOffset(3.0f);
    // Position and offset agree here: ground at 2 plus the offset of 3 gives a z of 5.
    pLight->SetPosition(V_Vector(6.0f, 6.0f, kMarkupGround + 3.0f));
    pLight->SetReactionary(true);

    SaveAndOpen();

    // Markers: by type, with their values; the sixth property does not fit a record.
    EXPECT_EQ(markers.GetNumMarkersOfType(0), 1u);
    EXPECT_EQ(markers.GetNumMarkersOfType(1), 1u);
    EXPECT_EQ(markers.GetNumMarkersOfType(3), 1u);
    EXPECT_EQ(markers.GetMarkerTypeData(3)->m_MarkerCount, 1u);
    // The lookup by 10 also proves that a full save and open keeps stored GUIDs, unlike the side
    // file import in the next test.
    const Editor_Marker* pWaypointBack = markers.FindMarker(10);
    ASSERT_NE(pWaypointBack, nullptr);
    EXPECT_EQ(NameOf(*pWaypointBack), u"Script Waypoint 0");
    EXPECT_EQ(pWaypointBack->GetMarkerType(), 1u);
    EXPECT_EQ(pWaypointBack->GetPosition().x, 3.0f);
    EXPECT_EQ(pWaypointBack->GetPosition().z, kMarkupGround + 1.5f);
    EXPECT_EQ(pWaypointBack->GetHeightOffset(), 1.5f);
    EXPECT_EQ(pWaypointBack->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
    EXPECT_NE(pWaypointBack->GetModel(), nullptr);
    ASSERT_EQ(pWaypointBack->GetNumProperties(), 2u);
    EXPECT_EQ(pWaypointBack->GetProperties()[0].m_FloatValue, 7.25f);
    EXPECT_EQ(Text(pWaypointBack->GetProperties()[0].m_PropertyName), u"SCRIPTWAYPOINTPROPERTY_RADIUS");
    EXPECT_EQ(pWaypointBack->GetProperties()[1].m_IntValue, 3);
    EXPECT_EQ(pWaypointBack->GetProperties()[1].m_PropertyID, 1u);
    const Editor_Marker* pSpawnBack = markers.FindMarker(11);
    ASSERT_NE(pSpawnBack, nullptr);
    // The type defines six properties, but the reopened marker has only as many as a record holds,
    // so the count is the record's limit and not the type's.
    ASSERT_EQ(pSpawnBack->GetNumProperties(), MAX_MARKER_PROPERTIES);
    for (uint32_t i = 0; i < MAX_MARKER_PROPERTIES; ++i)
        EXPECT_EQ(pSpawnBack->GetProperties()[i].m_IntValue, static_cast<int32_t>(100 + i)) << i;
    EXPECT_EQ(Text(pSpawnBack->GetProperties()[4].m_PropertyName), u"CREATURESPAWNPROPERTY_KIND");
    ASSERT_NE(markers.FindMarker(12), nullptr);
    EXPECT_EQ(markers.FindMarker(12)->GetNumProperties(), 0u);

    // Sounds: their nodes in GUID order with their heights, the first node's position, the values.
    ASSERT_EQ(doc.m_SoundManager.GetNumItems(), 2u);
    auto* pPathBack = static_cast<Editor_Sound*>(doc.m_SoundManager.FindItem(20));
    ASSERT_NE(pPathBack, nullptr);
    EXPECT_EQ(NameOf(*pPathBack), u"SOUND_EVENT_TONE 0");
    EXPECT_EQ(pPathBack->GetSoundEventIndex(), 1u);
    // Exact comparison is meant, even for 0.7, which has no exact binary form: the same float must
    // come back, not a rounded neighbour.
    EXPECT_EQ(pPathBack->GetVolume(), 0.7f);
    EXPECT_EQ(pPathBack->GetMinimumRange(), 12.0f);
    EXPECT_EQ(pPathBack->GetMaximumRange(), 30.0f);
    EXPECT_TRUE(pPathBack->IsGameVolumeOverride());
    EXPECT_EQ(pPathBack->GetHeightOffset(), 2.0f);
    // A sound raised 2 above the ground does not follow the terrain, while the one lying on it
    // does.
    EXPECT_FALSE(pPathBack->FollowsTerrain());
    ASSERT_EQ(pPathBack->GetNumNodes(), 2u);
    const auto* pFirst = pPathBack->GetNodeList().GetHeadNode();
    EXPECT_EQ(pFirst->element.m_GUID, 21u);
    EXPECT_EQ(pFirst->next->element.m_GUID, 22u);
    EXPECT_EQ(pFirst->element.m_HeightOffset, 2.0f);
    EXPECT_EQ(pFirst->next->element.m_HeightOffset, 2.5f);
    EXPECT_EQ(pFirst->next->element.m_Position.x, 8.0f);
    // The sound's own position is that of node 21, now first in the list, and not that of node 22,
    // which was added first.
    EXPECT_EQ(pPathBack->GetPosition().x, 5.0f);
    EXPECT_EQ(pPathBack->GetNodePositions().size(), 2u);
    auto* pPointBack = static_cast<Editor_Sound*>(doc.m_SoundManager.FindItem(30));
    ASSERT_NE(pPointBack, nullptr);
    EXPECT_TRUE(pPointBack->FollowsTerrain());
    EXPECT_EQ(pPointBack->GetSoundEventIndex(), 2u);

    // Lights: every key frame field in time order, the flag, the place.
    ASSERT_EQ(doc.m_LightManager.GetNumItems(), 1u);
    auto* pLightBack = static_cast<Editor_Light*>(doc.m_LightManager.FindItem(40));
    ASSERT_NE(pLightBack, nullptr);
    EXPECT_EQ(NameOf(*pLightBack), u"Point Light 0");
    EXPECT_TRUE(pLightBack->IsReactionary());
    EXPECT_EQ(pLightBack->GetHeightOffset(), 3.0f);
    EXPECT_EQ(pLightBack->GetPosition().y, 6.0f);
    EXPECT_NE(pLightBack->GetModel(), nullptr);
    // The test added one key frame, yet two are expected: the other is the white one at time 0
    // that the test never set itself.
    ASSERT_EQ(pLightBack->GetKeyFrameList().GetSize(), 2u);
    const Editor_LightKeyFrame& dawn = pLightBack->GetKeyFrameList().GetHeadNode()->element;
    const Editor_LightKeyFrame& dusk = pLightBack->GetKeyFrameList().GetHeadNode()->next->element;
    EXPECT_EQ(dawn.m_Time, 0.0f);
    EXPECT_EQ(dawn.m_Color, V_COLOR_WHITE);
    EXPECT_EQ(dusk.m_Time, 0.5f);
    EXPECT_EQ(dusk.m_Color, V_Color(0xFFFF0000u));
    EXPECT_EQ(dusk.m_Radius, 12.0f);
    EXPECT_EQ(dusk.m_Intensity, 0.5f);
    EXPECT_EQ(dusk.m_ConstantAttenuation, 0.25f);
    EXPECT_EQ(dusk.m_LinearAttenuation, 0.5f);
    EXPECT_EQ(dusk.m_QuadraticAttenuation, 0.125f);
    EXPECT_EQ(dusk.m_IsEnabled, 1);
    EXPECT_EQ(dusk.m_KeyFrameFlag, 9);

    // Every name is claimed again; every consumed array is gone.
    uint32_t index = 0;
    // Find needs somewhere to put the index, but only its result matters here.
    EXPECT_TRUE(doc.m_UsedNames.Find(V_String(u"Point Light 0"), index));
    EXPECT_TRUE(doc.m_UsedNames.Find(V_String(u"Creature Spawn 0"), index));
    EXPECT_EQ(doc.m_LevelSystem.m_pMarkerDataVersion2, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumSounds, 0u);
    EXPECT_EQ(doc.m_LevelSystem.m_NumLights, 0u);
}

// Each of the three records tests a different rule: bad counts and names are corrected, an unknown
// type is dropped, and stored GUIDs are replaced.
TEST_F(MarkupRecords, StoredMarkersAreCheckedAgainstTheirTypes)
{
    CMedDoc& doc = Doc();
    // The array is handed to the level system below and the import consumes it, so the test does
    // not free it.
    MarkerData* pRecords = V_NewArray<MarkerData>(3, V_THIS_FILE, __LINE__);
    // A count past five and past the type's two properties; a name ID the table does not hold.
    pRecords[0].m_TypeIndex = 1;
    pRecords[0].m_NameID = 5;
    pRecords[0].m_NumProperties = 9;
    pRecords[0].m_GUID = 70;
    pRecords[0].m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    // A record holds property values as raw 32-bit words, so the negative number goes in by its
    // bits, as 0xFFFFFFFC, and must read back as -4.
    pRecords[0].m_Properties[1].m_PropertyValue[0] = std::bit_cast<uint32_t>(int32_t(-4));
    pRecords[0].m_Properties[1].m_PropertyIndex = 1;
    // A type the database does not have.
    pRecords[1].m_TypeIndex = 7;
    pRecords[1].m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    // Kept without its stored GUID by a side file's import.
    pRecords[2].m_TypeIndex = 0;
    pRecords[2].m_GUID = 71;
    pRecords[2].m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    doc.m_LevelSystem.m_pMarkerDataVersion2 = pRecords;
    doc.m_LevelSystem.m_NumMarkers = 3;
    // The counter moves on before a GUID is handed out, so the first imported marker gets 501. The
    // skipped record takes no number, which leaves 502 for the third.
    doc.m_NextGUID = 500;
    GiveFlatGround();

    // A side file's record of a type the database lacks is skipped without a report, and counted for the import's
    // one message.
    EXPECT_EQ(doc.ImportMarkerData(false), 1u);

    Editor_MarkerManager& markers = doc.m_MarkerManager;
    // Three records less the one of type 7 leave two markers.
    EXPECT_EQ(markers.GetNumMarkersOfType(1) + markers.GetNumMarkersOfType(0), 2u);
    EXPECT_EQ(markers.FindMarker(70), nullptr);
    EXPECT_EQ(markers.FindMarker(71), nullptr);
    const Editor_Marker* pFirst = markers.FindMarker(501);
    ASSERT_NE(pFirst, nullptr);
    // The name ID could not be resolved, so the marker falls back to a generated name.
    EXPECT_EQ(NameOf(*pFirst), u"Marker 0");
    // The stored count of 9 gives way to the two properties that type 1 defines.
    ASSERT_EQ(pFirst->GetNumProperties(), 2u);
    EXPECT_EQ(pFirst->GetProperties()[1].m_IntValue, -4);
    EXPECT_EQ(pFirst->GetMarkerType(), 1u);
    EXPECT_NE(markers.FindMarker(502), nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumMarkers, 0u);
}
