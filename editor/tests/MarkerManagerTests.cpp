#include "MarkupFixture.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

using namespace MedTest;

namespace
{
class MarkerManager : public MarkupFixture
{
};

std::vector<uint32_t> CylinderIDs(const Editor_MarkerManager& markers)
{
    std::vector<uint32_t> ids;
    for (auto* node = markers.GetCylinders().GetHeadNode(); node; node = node->next)
        ids.push_back(node->element->m_CylinderID);
    return ids;
}
} // namespace

TEST_F(MarkerManager, TypesAndNewMarkersFollowTheDatabase)
{
    Editor_MarkerManager& markers = Doc().m_MarkerManager;
    ASSERT_EQ(markers.GetNumMarkerTypes(), 4u);
    // The gap in the type IDs is a type without a row or properties.
    EXPECT_FALSE(markers.GetMarkerTypeData(2)->m_IsValidEntry);
    EXPECT_EQ(markers.GetMarkerTypeManager(2)->GetNumPropertyDatas(), 0u);
    // Only the low eight bits of a colour column count.
    EXPECT_EQ(markers.GetMarkerTypeData(3)->m_Color, V_Color(0xFF2C0080u));
    EXPECT_EQ(markers.GetNumAmbientLifeDatas(), 2u);

    // Defaults: a float as it stands, a long or bool toward zero, another type as its default on this type.
    Editor_Marker* pWaypoint = markers.CreateMarker(1, 1);
    ASSERT_NE(pWaypoint, nullptr);
    EXPECT_EQ(pWaypoint->GetProperties()[0].m_FloatValue, 5.5f);
    EXPECT_EQ(pWaypoint->GetProperties()[1].m_IntValue, 2);
    Editor_Marker* pSpawn = markers.CreateMarker(3, 2);
    ASSERT_NE(pSpawn, nullptr);
    EXPECT_EQ(pSpawn->GetProperties()[1].m_IntValue, -2);
    EXPECT_EQ(pSpawn->GetProperties()[2].m_IntValue, 1);
    EXPECT_EQ(pSpawn->GetProperties()[4].m_IntValue, 1);

    // Names count up from 0 and a freed one is given again.
    Editor_Marker* pRally[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
    {
        pRally[i] = markers.CreateMarker(0, 10 + i);
        ASSERT_NE(pRally[i], nullptr);
        EXPECT_EQ(NameOf(*pRally[i]), u"Rally Point " + std::u16string(1, char16_t(u'0' + i)));
    }
    markers.DeleteMarker(pRally[1]);
    EXPECT_EQ(markers.GetMarkerTypeData(0)->m_MarkerCount, 2u);
    Editor_Marker* pAgain = markers.CreateMarker(0, 20);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(NameOf(*pAgain), u"Rally Point 1");

    // Within half a unit in x and y, whatever the height, of a marker of that type.
    pAgain->SetPosition(V_Vector(4.0f, 4.0f, 9.0f));
    EXPECT_TRUE(markers.GetMarkerTypeManager(0)->IsMarkerAt(V_Vector(4.5f, 3.5f, 0.0f)));
    EXPECT_FALSE(markers.GetMarkerTypeManager(0)->IsMarkerAt(V_Vector(4.51f, 4.0f, 0.0f)));
    EXPECT_FALSE(markers.GetMarkerTypeManager(1)->IsMarkerAt(V_Vector(4.0f, 4.0f, 0.0f)));

    markers.Clear();
    for (uint32_t type = 0; type < markers.GetNumMarkerTypes(); ++type)
    {
        EXPECT_EQ(markers.GetNumMarkersOfType(type), 0u);
        EXPECT_EQ(markers.GetMarkerTypeData(type)->m_MarkerCount, 0u);
    }
}

TEST_F(MarkerManager, ACopiedMarkerHasAModelOfItsOwn)
{
    Editor_MarkerManager& markers = Doc().m_MarkerManager;
    Editor_Marker* pSource = markers.CreateMarker(1, 5);
    ASSERT_NE(pSource, nullptr);
    pSource->SetPosition(V_Vector(2.0f, 3.0f, 4.0f));
    pSource->GetProperties()[0].m_FloatValue = 9.5f;
    Editor_Marker* pCopy = V_NewObject<Editor_Marker>(V_THIS_FILE, __LINE__);
    *pCopy = *pSource;
    EXPECT_EQ(pCopy->GetGUID(), 5u);
    EXPECT_EQ(NameOf(*pCopy), u"Script Waypoint 0");
    EXPECT_EQ(pCopy->GetMarkerType(), 1u);
    EXPECT_EQ(pCopy->GetPosition().y, 3.0f);
    ASSERT_EQ(pCopy->GetNumProperties(), 2u);
    EXPECT_EQ(pCopy->GetProperties()[0].m_FloatValue, 9.5f);
    EXPECT_EQ(Text(pCopy->GetProperties()[1].m_PropertyName), u"SCRIPTWAYPOINTPROPERTY_ORDER");
    ASSERT_NE(pCopy->GetModel(), nullptr);
    EXPECT_NE(pCopy->GetModel(), pSource->GetModel());
    EXPECT_EQ(pCopy->GetModelID(), pSource->GetModelID());
    // The copy outlives its source.
    markers.DeleteMarker(pSource);
    EXPECT_NE(pCopy->GetModel()->GetModelData(), nullptr);
    V_DeleteObject(pCopy);
}

TEST_F(MarkerManager, CylindersStayInIdentifierOrder)
{
    Editor_MarkerManager& markers = Doc().m_MarkerManager;
    for (uint32_t id : {20u, 5u, 12u, 1u})
    {
        TransLevelCylinderStruct* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_CylinderID = id;
        markers.AddCylinder(pCylinder);
    }
    EXPECT_EQ(CylinderIDs(markers), (std::vector<uint32_t>{1, 5, 12, 20}));
    ASSERT_NE(markers.GetCylinder(12), nullptr);
    EXPECT_EQ(markers.GetCylinder(12)->m_Radius, 0.25f);
    EXPECT_EQ(markers.GetCylinder(13), nullptr);
    markers.RemoveCylinder(5);
    EXPECT_EQ(CylinderIDs(markers), (std::vector<uint32_t>{1, 12, 20}));
    VorneTest::ExpectAssertion(u"pFoundCylinder");
    markers.RemoveCylinder(5);
    EXPECT_EQ(CylinderIDs(markers).size(), 3u);
    markers.Clear();
    EXPECT_TRUE(CylinderIDs(markers).empty());
}

TEST_F(MarkerManager, ShiftingALayerMovesOnlyItsMarkers)
{
    Editor_MarkerManager& markers = Doc().m_MarkerManager;
    Editor_Marker* pTop = markers.CreateMarker(0, 1);
    Editor_Marker* pBottom = markers.CreateMarker(3, 2);
    ASSERT_NE(pTop, nullptr);
    ASSERT_NE(pBottom, nullptr);
    pTop->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pBottom->SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    pTop->SetPosition(V_Vector(1.0f, 1.0f, 10.0f));
    pBottom->SetPosition(V_Vector(1.0f, 1.0f, 10.0f));
    markers.ShiftLayerHeight(V_TERRAIN_LAYER_BOTTOM, 4.0f);
    EXPECT_EQ(pTop->GetPosition().z, 10.0f);
    EXPECT_EQ(pBottom->GetPosition().z, 6.0f);
    // A removed marker is no longer found; its name stays for the caller.
    EXPECT_EQ(markers.RemoveMarker(2), pBottom);
    EXPECT_EQ(markers.FindMarker(2), nullptr);
    EXPECT_EQ(markers.RemoveMarker(2), nullptr);
    uint32_t index = 0;
    EXPECT_TRUE(Doc().m_UsedNames.Find(V_String(u"Creature Spawn 0"), index));
    V_DeleteObject(pBottom);
}
