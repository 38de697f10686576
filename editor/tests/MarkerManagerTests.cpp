/*
 * Exercises the markers and cylinders of the document that the fixture supplies, from creation by
 * type to removal. CreateMarker takes a type and an identifier, and the checks then go through the
 * marker's name, properties and position or through the manager's queries. DeleteMarker and Clear
 * dispose of markers inside the manager, whereas RemoveMarker hands the marker back for the caller
 * to delete. Expected types, defaults and names rest on the fixture's data, so a change there
 * shifts the values here. The final test renders a marker and counts coloured pixels.
 */
#include "MarkupFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/rut/V_RUT.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "v_modelsystem/instance/V_Model.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class MarkerManager : public MarkupFixture
{
};

// Walks the list in its own order, so a comparison also proves the sorting.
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
    // The count of 4 includes the gap: types 0, 1 and 3 are real, and 2 still has an entry, so a
    // type ID can serve directly as an index.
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
    // Toward zero matters for negative defaults: -2.7 would give -2, where rounding down would
    // give -3.
    EXPECT_EQ(pSpawn->GetProperties()[1].m_IntValue, -2);
    EXPECT_EQ(pSpawn->GetProperties()[2].m_IntValue, 1);
    EXPECT_EQ(pSpawn->GetProperties()[4].m_IntValue, 1);

    // Names count up from 0 and a freed one is given again.
    Editor_Marker* pRally[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The identifiers run from 10 while the names run from 0, which shows that the number in a
        // name does not come from the identifier.
        pRally[i] = markers.CreateMarker(0, 10 + i);
        ASSERT_NE(pRally[i], nullptr);
        EXPECT_EQ(NameOf(*pRally[i]), u"Rally Point " + std::u16string(1, char16_t(u'0' + i)));
    }
    // Freeing the middle name leaves 0 and 2 in use, so the next marker must fill the hole with 1
    // instead of going on to 3.
    markers.DeleteMarker(pRally[1]);
    EXPECT_EQ(markers.GetMarkerTypeData(0)->m_MarkerCount, 2u);
    Editor_Marker* pAgain = markers.CreateMarker(0, 20);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(NameOf(*pAgain), u"Rally Point 1");

    // Within half a unit in x and y, whatever the height, of a marker of that type.
    pAgain->SetPosition(V_Vector(4.0f, 4.0f, 9.0f));
    // This point lies exactly 0.5 away on both axes, about 0.71 in a straight line. It still
    // counts, so the limit is inclusive and applies to each axis on its own, not to the distance.
    EXPECT_TRUE(markers.GetMarkerTypeManager(0)->IsMarkerAt(V_Vector(4.5f, 3.5f, 0.0f)));
    EXPECT_FALSE(markers.GetMarkerTypeManager(0)->IsMarkerAt(V_Vector(4.51f, 4.0f, 0.0f)));
    EXPECT_FALSE(markers.GetMarkerTypeManager(1)->IsMarkerAt(V_Vector(4.0f, 4.0f, 0.0f)));

    markers.Clear();
    // The gap type 2 is queried as well and has to answer 0 like the others.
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
    // The copy is made outside the manager and shares the source's identifier and name, so the
    // test itself must delete it at the end.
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
    // Two model objects with one model ID: if the pointer were shared, deleting the source would
    // leave the copy with a dead model.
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
    // The order is chosen so that insertion happens at different places: 5 goes before 20, 12
    // between them and 1 to the front.
    for (uint32_t id : {20u, 5u, 12u, 1u})
    {
        TransLevelCylinderStruct* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_CylinderID = id;
        // The test does not delete the cylinders; it leaves them to the manager from here on.
        markers.AddCylinder(pCylinder);
    }
    EXPECT_EQ(CylinderIDs(markers), (std::vector<uint32_t>{1, 5, 12, 20}));
    ASSERT_NE(markers.GetCylinder(12), nullptr);
    // No radius is set in this test, so 0.25 is what a cylinder has without one being given.
    EXPECT_EQ(markers.GetCylinder(12)->m_Radius, 0.25f);
    EXPECT_EQ(markers.GetCylinder(13), nullptr);
    markers.RemoveCylinder(5);
    EXPECT_EQ(CylinderIDs(markers), (std::vector<uint32_t>{1, 12, 20}));
    VorneTest::ExpectAssertion(u"pFoundCylinder");
    // Removing an identifier that is no longer listed raises the assertion and leaves the other
    // three cylinders in place.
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
    // The amount is subtracted from the height: 10 - 4 = 6 for the bottom marker, while the top
    // one keeps its 10.
    markers.ShiftLayerHeight(V_TERRAIN_LAYER_BOTTOM, 4.0f);
    EXPECT_EQ(pTop->GetPosition().z, 10.0f);
    EXPECT_EQ(pBottom->GetPosition().z, 6.0f);
    // A removed marker is no longer found; its name stays for the caller.
    EXPECT_EQ(markers.RemoveMarker(2), pBottom);
    EXPECT_EQ(markers.FindMarker(2), nullptr);
    EXPECT_EQ(markers.RemoveMarker(2), nullptr);
    uint32_t index = 0;
    // The name stays reserved after RemoveMarker, unlike after DeleteMarker, where it can be given
    // again. The index is only an output that Find needs.
    EXPECT_TRUE(Doc().m_UsedNames.Find(V_String(u"Creature Spawn 0"), index));
    // RemoveMarker passed ownership to the test, so the marker must be deleted here.
    V_DeleteObject(pBottom);
}

TEST_F(MarkerManager, APositionIsTakenWithinHalfAUnitOfAMarkerOfAnyType)
{
    Editor_MarkerManager& markers = Doc().m_MarkerManager;
    Editor_Marker* pSpawn = markers.CreateMarker(3, 1);
    ASSERT_NE(pSpawn, nullptr);
    pSpawn->SetPosition(V_Vector(10.0f, 20.0f, 3.0f));
    // The edge case can be tested exactly because 9.5 and 20.5 have exact float values; 0.51 on a
    // single axis is enough to fall outside.
    const struct
    {
        float dx, dy;
        bool taken;
    } cases[] = {{0.4f, 0.4f, true}, {-0.5f, 0.5f, true}, {0.51f, 0.0f, false}, {0.0f, -0.51f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // The height does not count.
        const V_Vector point(10.0f + c.dx, 20.0f + c.dy, -50.0f);
        EXPECT_EQ(markers.IsPositionOccupied(point), c.taken);
        EXPECT_EQ(markers.GetMarkerTypeManager(3)->IsMarkerAt(point), c.taken);
        // The marker is of type 3, so type 1 must not report it even where the manager-wide query
        // does.
        EXPECT_FALSE(markers.GetMarkerTypeManager(1)->IsMarkerAt(point));
    }
    markers.DeleteMarker(pSpawn);
    EXPECT_FALSE(markers.IsPositionOccupied(V_Vector(10.0f, 20.0f, 3.0f)));
}

TEST_F(MarkerManager, TheFirstRadiusPropertyOfAMarkerGivesItsRadius)
{
    // In the first case index 1 wins over the later radius at index 2. The lower-case name does
    // not match, so the comparison is case-sensitive.
    const struct
    {
        std::vector<const char16_t*> names;
        int32_t radius; // the index of the value drawn as the radius, -1 none
    } cases[] = {
        {{u"CREATURESPAWNPROPERTY_COUNT", u"SCRIPTWAYPOINTPROPERTY_RADIUS", u"CREATURESPAWNPROPERTY_RADIUS"}, 1},
        {{u"WATERRIPPLEPROPERTY_RADIUS"}, 0},
        {{u"DEFENSIVEOBJECTIVEPROPERTY_RADIUS", u"KORRINFALLHOTSPOTPROPERTY_RADIUS"}, 0},
        {{u"scriptwaypointproperty_radius", u"SCRIPTWAYPOINTPROPERTY_ORDER"}, -1},
        {{}, -1},
    };
    for (const auto& c : cases)
    {
        Editor_Marker marker;
        EditorMarkerProperty* pValues = marker.CreateProperties(static_cast<uint32_t>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            pValues[i].m_PropertyName = V_String(c.names[i]);
        const EditorMarkerProperty* pRadius = marker.FindRadiusProperty();
        // Compares addresses, so the result must be the marker's own property and not a copy. The
        // check for a negative index keeps -1 from being used on the array.
        EXPECT_EQ(pRadius, c.radius < 0 ? nullptr : &pValues[c.radius]) << c.names.size();
    }
}

TEST_F(MarkerManager, AMarkerShowsItsRadiusSphereOnlyWithShowMarkerRadii)
{
    constexpr uint32_t kMarkerBackground = 0xFF203050u;
    CMedDoc& doc = Doc();
    Editor_Marker* pWaypoint = doc.m_MarkerManager.CreateMarker(1, 1);
    ASSERT_NE(pWaypoint, nullptr);
    // The value set next is only a radius if property 0 is the radius property, so a change in the
    // fixture's property order stops the test here.
    ASSERT_EQ(Text(pWaypoint->GetProperties()[0].m_PropertyName), u"SCRIPTWAYPOINTPROPERTY_RADIUS");
    pWaypoint->GetProperties()[0].m_FloatValue = 6.0f;
    pWaypoint->SetPosition(V_Vector());
    ASSERT_TRUE(V_RUT::CreateBuffers());
    // The camera is about 20.4 units from the marker at the origin, well outside the sphere of
    // radius 6.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -20.0f, 4.0f), V_Vector(), V_Vector(0.0f, 0.0f, 1.0f));
    for (bool shown : {true, false})
    {
        SCOPED_TRACE(shown);
        doc.m_ShowMarkerRadii = shown;
        // The background has red 0x20, far below the 0xC0 that isRed asks for, so cleared pixels
        // cannot be counted.
        V_Rasterizer::SetClearColor(V_Color(kMarkerBackground));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_Rasterizer::BeginScene();
        pWaypoint->Draw();
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight.
        // 0xFFFF0000 passes, while white fails on green and blue.
        const auto isRed = [](DWORD p)
        { return ((p >> 16) & 0xFFu) > 0xC0u && ((p >> 8) & 0xFFu) < 0x40u && (p & 0xFFu) < 0x40u; };
        const auto red = std::count_if(frame.begin(), frame.end(), isRed);
        // The sample's marker model has no meshes: what shows is the sphere, and only with the option.
        if (shown)
            EXPECT_GT(red, 100);
        else
            EXPECT_EQ(red, 0);
        // The last argument is the length of a row in bytes, four for each DWORD pixel.
        VorneTest::SaveFramePng(shown ? "marker-radius-shown" : "marker-radius-hidden", width, height,
                                reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
    }
}
