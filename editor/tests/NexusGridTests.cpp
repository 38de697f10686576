// Town grids: the marker manager makes them with the placed object of their row, they hand their transform and
// flags to that object, share the pool of names with the markers, and go with their terrain layer.

#include "MarkupFixture.h"
#include "ExpectVector.h"

#include "TownGridRows.h"

#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MarkerTypeManager.h"
#include "editor/markup/Editor_NexusGrid.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Checks the town grids of the marker manager against a document whose object manager holds the
// rows from TownGridRows. The tests make most of their grids through the manager, which builds an
// Editor_Object from the row of the grid type, and then look at the grid, that object and the
// document's pool of used names together. Expected assertions are announced before the call that
// raises them, so those lines must stay ahead of it. Objects and grids that the manager does not
// keep are deleted by the test itself.
class TownGrids : public MarkupFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before the document is used to install the rows that the grid
        // objects are built from.
        MarkupFixture::SetUp();
        Doc().m_EditorObjectManager.m_ObjectManager.SetTypeData(TownGridRows());
    }

    Editor_MarkerManager& Markers() { return Doc().m_MarkerManager; }

    // Find also hands back the position of the name through index; only its yes or no matters
    // here.
    bool IsNameUsed(const char16_t* name)
    {
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name), index);
    }
};
} // namespace

TEST_F(TownGrids, EachGridTypeBuildsTheObjectOfItsRowAndAnotherTypeIsRefused)
{
    const struct
    {
        int32_t gridType;
        uint32_t row;
    } cases[] = {{Editor_NexusGrid::GRID_TYPE_NORMAL, kNormalGridRow}, {Editor_NexusGrid::GRID_TYPE_EXPANSION, kExpansionGridRow}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gridType);
        // The GUID is worked out from the row, so the GUID check below fails if the argument is
        // ignored.
        Editor_Object* pObject = Markers().CreateNexusGridObject(40 + c.row, c.gridType);
        // The fatal form stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(pObject->GetGUID(), 40 + c.row);
        EXPECT_EQ(pObject->GetPlaceableType(), PLACEABLE_OBJECT_TYPE_OBJECT);
        EXPECT_EQ(pObject->GetTypeIndex(), c.row);
        // This compares addresses: the object must point at the manager's own row, not at a copy
        // of it.
        EXPECT_EQ(pObject->GetTypeData(), Doc().m_EditorObjectManager.GetPlaceableData(c.row, PLACEABLE_OBJECT_TYPE_OBJECT));
        ASSERT_NE(pObject->GetModel(), nullptr);
        EXPECT_NE(pObject->GetModel()->GetModelData(), nullptr);
        // An object made this way belongs to no grid, so the caller has to delete it.
        V_DeleteObject(pObject);
    }

    VorneTest::ExpectAssertion(u"Invalid nexus grid type");
    EXPECT_EQ(Markers().CreateNexusGridObject(1, 2), nullptr);

    // A grid that cannot have its object is not made, and takes no name.
    VorneTest::ExpectAssertion(u"Invalid nexus grid type");
    // Two assertions come from one call: the object's maker refuses type -1, then the grid's maker
    // finds that it got no object.
    VorneTest::ExpectAssertion(u"pNexusGridObject");
    EXPECT_EQ(Markers().CreateNexusGrid(5, 6, -1), nullptr);
    EXPECT_EQ(Markers().GetNexusGrids().GetSize(), 0u);
    EXPECT_FALSE(IsNameUsed(u"Nexus Grid 0"));

    // The preview follows the panel's grid type; a type without a row leaves none.
    Markers().m_GridType = Editor_NexusGrid::GRID_TYPE_EXPANSION;
    Markers().RefreshPlacementGrid();
    ASSERT_NE(Markers().GetPlacementGridObject(), nullptr);
    EXPECT_EQ(Markers().GetPlacementGridObject()->GetTypeIndex(), kExpansionGridRow);
    // The preview carries V_MAX_ULONG as its GUID, where an object made for a placed grid carries
    // the one passed in.
    EXPECT_EQ(Markers().GetPlacementGridObject()->GetGUID(), V_MAX_ULONG);
    // The table is emptied while a preview exists, so the refresh has to drop the old object even
    // though it cannot build a new one.
    Doc().m_EditorObjectManager.m_ObjectManager.SetTypeData({});
    VorneTest::ExpectAssertion(u"pObjectData");
    Markers().RefreshPlacementGrid();
    EXPECT_EQ(Markers().GetPlacementGridObject(), nullptr);
}

TEST_F(TownGrids, GridsAndMarkersDrawTheirNamesFromOnePool)
{
    // The first number is the grid's GUID and the second its object's.
    Editor_NexusGrid* pGrid = Markers().CreateNexusGrid(1, 2, Editor_NexusGrid::GRID_TYPE_NORMAL);
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(NameOf(*pGrid), u"Nexus Grid 0");
    EXPECT_EQ(Markers().FindNexusGrid(1), pGrid);
    // A database whose marker type bears the grids' name.
    const_cast<EditorMarkerTypeData*>(Markers().GetMarkerTypeData(0))->m_Name = V_String(u"Nexus Grid");
    Editor_Marker* pMarker = Markers().CreateMarker(0, 3);
    ASSERT_NE(pMarker, nullptr);
    // The marker's own base name is now "Nexus Grid" too, and number 0 is held by the grid, so it
    // gets 1.
    EXPECT_EQ(NameOf(*pMarker), u"Nexus Grid 1");
    // A removed grid gives its name back.
    Markers().RemoveNexusGrid(1);
    EXPECT_EQ(Markers().FindNexusGrid(1), nullptr);
    EXPECT_FALSE(IsNameUsed(u"Nexus Grid 0"));
    EXPECT_TRUE(IsNameUsed(u"Nexus Grid 1"));
    // The grid is already gone, so a second removal finds no element and asserts.
    VorneTest::ExpectAssertion(u"pFoundElement");
    Markers().RemoveNexusGrid(1);
}

TEST_F(TownGrids, ACopiedGridOwnsItsObjectAndOutlivesItsSource)
{
    Editor_NexusGrid* pSource = Markers().CreateNexusGrid(7, 8, Editor_NexusGrid::GRID_TYPE_EXPANSION);
    ASSERT_NE(pSource, nullptr);
    pSource->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pSource->SetPosition(V_Vector(3.0f, 4.0f, 5.0f));
    pSource->SetRotationAngles(0.0f, 0.0f, 45.0f);
    // This copy is made outside the manager, which therefore neither lists nor frees it; the test
    // deletes it at the end.
    auto* pCopy = V_NewObject<Editor_NexusGrid>(V_THIS_FILE, __LINE__);
    pSource->CopyTo(*pCopy);
    EXPECT_EQ(pCopy->GetGUID(), 7u);
    // The copy keeps the source's name as it is; no new number is drawn from the pool.
    EXPECT_EQ(NameOf(*pCopy), u"Nexus Grid 0");
    EXPECT_EQ(pCopy->GetGridType(), Editor_NexusGrid::GRID_TYPE_EXPANSION);
    ASSERT_NE(pCopy->GetGridObject(), nullptr);
    EXPECT_NE(pCopy->GetGridObject(), pSource->GetGridObject());
    ASSERT_NE(pCopy->GetGridObject()->GetModel(), nullptr);
    EXPECT_NE(pCopy->GetGridObject()->GetModel(), pSource->GetGridObject()->GetModel());
    VorneTest::ExpectVector(pCopy->GetGridObject()->GetPosition(), V_Vector(3.0f, 4.0f, 5.0f));

    // If the copy shared its source's object or model, the checks after this removal would read
    // what went with the source.
    Markers().RemoveNexusGrid(7);
    ASSERT_NE(pCopy->GetGridObject()->GetModel(), nullptr);
    EXPECT_NE(pCopy->GetGridObject()->GetModel()->GetModelData(), nullptr);
    // The copied object is a separate instance but keeps the source object's GUID, 8.
    EXPECT_EQ(pCopy->GetGridObject()->GetGUID(), 8u);
    V_DeleteObject(pCopy);
}

TEST_F(TownGrids, WhatIsDoneToAGridIsDoneToItsObject)
{
    Editor_NexusGrid* pGrid = Markers().CreateNexusGrid(1, 2, Editor_NexusGrid::GRID_TYPE_NORMAL);
    ASSERT_NE(pGrid, nullptr);
    // This reference holds only until the grid's object is replaced further down, where a new one
    // is taken.
    Editor_Object& object = *pGrid->GetGridObject();
    pGrid->SetPosition(V_Vector(6.0f, 7.0f, 1.5f));
    pGrid->SetRotationAngles(0.0f, 0.0f, 90.0f);
    pGrid->SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    pGrid->SetSelected(true);
    pGrid->SetHighlighted(true);
    VorneTest::ExpectVector(object.GetPosition(), V_Vector(6.0f, 7.0f, 1.5f));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    object.GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 90.0f);
    EXPECT_EQ(object.GetTerrainLayer(), V_TERRAIN_LAYER_BOTTOM);
    EXPECT_TRUE(object.IsSelected());
    EXPECT_TRUE(object.IsHighlighted());
    EXPECT_TRUE(pGrid->IsSelected());
    pGrid->SetSelected(false);
    EXPECT_FALSE(object.IsSelected());

    // A change of type gives the grid a new object of the other row under the old object's GUID, where it stood.
    ASSERT_TRUE(Markers().RecreateNexusGridObject(1, Editor_NexusGrid::GRID_TYPE_EXPANSION));
    Editor_Object& changed = *pGrid->GetGridObject();
    EXPECT_EQ(pGrid->GetGridType(), Editor_NexusGrid::GRID_TYPE_EXPANSION);
    EXPECT_EQ(changed.GetTypeIndex(), kExpansionGridRow);
    EXPECT_EQ(changed.GetGUID(), 2u);
    VorneTest::ExpectVector(changed.GetPosition(), V_Vector(6.0f, 7.0f, 1.5f));
    changed.GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 90.0f);
    EXPECT_EQ(changed.GetTerrainLayer(), V_TERRAIN_LAYER_BOTTOM);
    // A type without a row leaves the grid as it was.
    VorneTest::ExpectAssertion(u"Invalid nexus grid type");
    VorneTest::ExpectAssertion(u"pNexusGridObject");
    EXPECT_FALSE(Markers().RecreateNexusGridObject(1, 3));
    // The same address shows that the refused change kept the very object, not an equal one built
    // again.
    EXPECT_EQ(pGrid->GetGridObject(), &changed);
    VorneTest::ExpectAssertion(u"pNexusGrid");
    EXPECT_FALSE(Markers().RecreateNexusGridObject(99, 0));
}

TEST_F(TownGrids, AGridWithoutObjectIsNeverHitAndKeepsItsBounds)
{
    Editor_NexusGrid bare;
    bare.SetBoundsHalfDims(V_Vector(2.0f, 3.0f, 4.0f));
    bare.SetPosition(V_Vector(1.0f, 1.0f, 0.0f));
    // With no object to take bounds from, the update must leave the half dimensions set by hand.
    bare.UpdateBounds();
    VorneTest::ExpectVector(bare.GetBoundsHalfDims(), V_Vector(2.0f, 3.0f, 4.0f));
    // The ray runs straight down through the grid's position and would cross bounds of these half
    // dimensions, yet without an object it counts as a miss.
    EXPECT_FALSE(bare.IntersectsSegment(V_Vector(1.0f, 1.0f, 10.0f), V_Vector(0.0f, 0.0f, -1.0f)));
    // Drawing without an object has to pass quietly; no assertion is announced for it.
    bare.Draw();
    VorneTest::ExpectAssertion(u"pNexusGridObject");
    bare.SetGridObject(nullptr);
    EXPECT_EQ(bare.GetGridObject(), nullptr);
}

TEST_F(TownGrids, ALayerTakesItsGridsAndMarkersAlongAndLeavesTheOtherLayerAndTheCylinders)
{
    // The layer's markers and grids go through their delete commands, which need ground and the 3D view.
    GiveFlatGround();
    GiveRasterView();
    CMedDoc& doc = Doc();
    struct Placed
    {
        uint32_t layer;
        Editor_NexusGrid* pGrid;
        Editor_Marker* pMarker;
    } placed[] = {{V_TERRAIN_LAYER_TOP, nullptr, nullptr}, {V_TERRAIN_LAYER_BOTTOM, nullptr, nullptr}};
    // Each layer uses three numbers from its own ten: the top layer gets grid 10, object 11 and
    // marker 12, the bottom layer 20, 21 and 22.
    uint32_t guid = 10;
    for (Placed& p : placed)
    {
        p.pGrid = Markers().CreateNexusGrid(guid, guid + 1, Editor_NexusGrid::GRID_TYPE_NORMAL);
        p.pMarker = Markers().CreateMarker(1, guid + 2);
        ASSERT_NE(p.pGrid, nullptr);
        ASSERT_NE(p.pMarker, nullptr);
        p.pGrid->SetTerrainLayer(p.layer);
        p.pMarker->SetTerrainLayer(p.layer);
        p.pGrid->SetPosition(V_Vector(2.0f, 2.0f, 10.0f));
        guid += 10;
    }
    // The cylinder is given no layer, so deleting a layer must not touch it.
    auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
    pCylinder->m_CylinderID = 3;
    Markers().AddCylinder(pCylinder);

    // Raising the underground moves its grid with its object, and only that one.
    Markers().ShiftLayerHeight(V_TERRAIN_LAYER_BOTTOM, 4.0f);
    EXPECT_EQ(placed[0].pGrid->GetPosition().z, 10.0f);
    // The amount is subtracted from z: 10 less 4 gives 6, for the grid and for its object alike.
    EXPECT_EQ(placed[1].pGrid->GetPosition().z, 6.0f);
    EXPECT_EQ(placed[1].pGrid->GetGridObject()->GetPosition().z, 6.0f);

    // The size is taken before the deletion and compared after it: the layer's delete commands
    // must not add entries to the document's history.
    const uint32_t history = doc.m_History.GetSize();
    Markers().DeleteLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(Markers().FindNexusGrid(10), placed[0].pGrid);
    EXPECT_EQ(Markers().FindNexusGrid(20), nullptr);
    EXPECT_EQ(Markers().FindMarker(12), placed[0].pMarker);
    EXPECT_EQ(Markers().FindMarker(22), nullptr);
    // Both markers were of type 1, so its count falls from two to one.
    EXPECT_EQ(Markers().GetMarkerTypeData(1)->m_MarkerCount, 1u);
    // The bottom layer was filled second, so its grid and marker hold the names numbered 1; those
    // become free while the top grid keeps number 0.
    EXPECT_FALSE(IsNameUsed(u"Nexus Grid 1"));
    EXPECT_FALSE(IsNameUsed(u"Script Waypoint 1"));
    EXPECT_TRUE(IsNameUsed(u"Nexus Grid 0"));
    EXPECT_NE(Markers().GetCylinder(3), nullptr);
    EXPECT_EQ(doc.m_History.GetSize(), history);

    Markers().Clear();
    EXPECT_EQ(Markers().GetNexusGrids().GetSize(), 0u);
}
