#include "PlacedItemsFixture.h"

#include "ExpectVector.h"
#include "game/GameConstants.h"
#include "v_decal/V_DecalManager.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"

using namespace MedTest;

namespace
{
class EditorObjects : public PlacedItemsFixture
{
protected:
    // A ground decal of the object decal pool laid under the object, as a type with a bib or spot shadow gets one.
    V_Decal& GiveGroundDecal(Editor_Object& object)
    {
        const HVDECAL hDecal = Doc().m_ObjectDecalManager.CreateDecal(0);
        EXPECT_NE(hDecal, nullptr);
        object.SetObjectDecal(hDecal);
        return *hDecal->element;
    }

    static uint32_t ModelResourceOf(const Editor_Object& object)
    {
        return object.GetModel()->GetModelData()->GetResourceID();
    }
};
} // namespace

// A copy into a new object (a command's snapshot, a re-created object) shares the ground decal, and builds a model
// and walkable meshes of its own where the source stands.
TEST_F(EditorObjects, ACopyIntoANewObjectSharesTheDecalAndOwnsItsModelAndWalkableMeshes)
{
    GiveFlatGround();
    Editor_Object* pDeck = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, 1, V_Vector(8, 8, kMarkupGround));
    GiveGroundDecal(*pDeck);
    pDeck->SetPlayer(3);
    pDeck->SetHitpoints(40);
    pDeck->AddJoin({2, 77});
    pDeck->SetRotationAngles(0, 0, 45);
    ASSERT_NE(pDeck->GetWalkableMesh(), nullptr);

    auto* pCopy = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    EXPECT_EQ(pCopy->CopyFrom(*pDeck), pCopy);
    EXPECT_EQ(pCopy->GetGUID(), 1u);
    EXPECT_EQ(NameOf(*pCopy), NameOf(*pDeck));
    EXPECT_EQ(pCopy->GetPlayer(), 3);
    EXPECT_EQ(pCopy->GetHitpoints(), 40);
    EXPECT_TRUE(pCopy->IsJoined());
    EXPECT_EQ(pCopy->GetJoins().GetSize(), 1u);
    EXPECT_EQ(pCopy->GetObjectDecal(), pDeck->GetObjectDecal());
    ASSERT_NE(pCopy->GetModel(), nullptr);
    EXPECT_NE(pCopy->GetModel(), pDeck->GetModel());
    EXPECT_EQ(ModelResourceOf(*pCopy), SampleModelArchives::kDeckModelID);
    EXPECT_EQ(pCopy->GetVariant(), pDeck->GetVariant());
    EXPECT_EQ(pCopy->GetNumVariants(), pDeck->GetNumVariants());
    ASSERT_NE(pCopy->GetWalkableMesh(), nullptr);
    EXPECT_NE(pCopy->GetWalkableMesh(), pDeck->GetWalkableMesh());
    VorneTest::ExpectVector(pCopy->GetWalkableMesh()->GetPosition(), pDeck->GetWalkableMesh()->GetPosition());
    EXPECT_EQ(pCopy->GetWalkableMesh()->GetNumCells(), pDeck->GetWalkableMesh()->GetNumCells());
    // The snapshot goes without taking the ground decal with it.
    V_DeleteObject(pCopy);
    EXPECT_EQ(Doc().m_ObjectDecalManager.GetNumUsedDecals(), 1u);
}

// Copying a snapshot back into the live object (the change command, undo) changes its properties only: the model
// stays unless the resource differs (the old one is destroyed, which the sanitizer build checks), and the walkable
// meshes the level lists stay.
TEST_F(EditorObjects, ACopyIntoALiveObjectKeepsItsWalkableMeshesAndReplacesOnlyAnotherModel)
{
    GiveFlatGround();
    const struct
    {
        const char* what;
        uint32_t snapshotModel;
        bool keepsModel;
    } cases[] = {
        {"the same model", SampleModelArchives::kDeckModelID, true},
        {"another model", kRockModelID, false},
    };
    uint32_t guid = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor_Object* pLive = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, guid++, V_Vector(8, 8, 2));
        Editor_Object snapshot;
        snapshot.CopyFrom(*pLive);
        snapshot.SetPlayer(5);
        snapshot.SetModelID(c.snapshotModel);
        V_Model* pModel = pLive->GetModel();
        WalkableMesh* pWalkable = pLive->GetWalkableMesh();
        ASSERT_NE(pWalkable, nullptr);

        pLive->CopyFrom(snapshot);
        EXPECT_EQ(pLive->GetPlayer(), 5);
        EXPECT_EQ(pLive->GetWalkableMesh(), pWalkable);
        ASSERT_NE(pLive->GetModel(), nullptr);
        EXPECT_EQ(pLive->GetModel() == pModel, c.keepsModel);
        EXPECT_EQ(ModelResourceOf(*pLive), c.snapshotModel);
        EXPECT_EQ(pLive->GetModel()->GetScale().z, 1.0f);
    }
}

// A model that cannot be built leaves the object with the model it had, or none; nothing unbuilt is kept to draw.
TEST_F(EditorObjects, AFailedRecreateKeepsTheModelItHad)
{
    GiveFlatGround();
    Editor_Object* pRock = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 1, V_Vector(4, 4, 2));
    V_Model* pModel = pRock->GetModel();
    ASSERT_NE(pModel, nullptr);
    const uint32_t missing = Doc().m_NumEditorModelDatas + 10;
    EXPECT_FALSE(pRock->RecreateModel(missing, &Doc()));
    EXPECT_EQ(pRock->GetModel(), pModel);
    EXPECT_EQ(ModelResourceOf(*pRock), kRockModelID);

    Editor_Object bare;
    EXPECT_FALSE(bare.RecreateModel(missing, &Doc()));
    EXPECT_EQ(bare.GetModel(), nullptr);
    VorneTest::ExpectAssertion(u"pDoc");
    EXPECT_FALSE(bare.RecreateModel(kRockModelID, nullptr));

    // A working resource replaces the model.
    EXPECT_TRUE(pRock->RecreateModel(SampleModelArchives::kBannerModelID, &Doc()));
    EXPECT_NE(pRock->GetModel(), nullptr);
    EXPECT_EQ(ModelResourceOf(*pRock), SampleModelArchives::kBannerModelID);
}

// An object embedded in another is emptied by DestroyComplete and can be used, or destroyed, afterwards.
TEST_F(EditorObjects, DestroyCompleteEmptiesAnEmbeddedObject)
{
    GiveFlatGround();
    struct Holder
    {
        Editor_Object m_Object;
    } holder;
    Editor_Object& object = holder.m_Object;
    ASSERT_TRUE(object.RecreateModel(kRockModelID, &Doc()));
    object.AddJoin({1, 9});
    object.SetGUID(4);
    object.DestroyComplete();
    EXPECT_EQ(object.GetModel(), nullptr);
    EXPECT_EQ(object.GetJoins().GetSize(), 0u);
    EXPECT_EQ(object.GetGUID(), V_MAX_ULONG);
    object.AddJoin({2, 10});
    EXPECT_EQ(object.GetJoins().GetSize(), 1u);
}

// The ground decal lies where the object stands, at its scale, turned the other way round.
TEST_F(EditorObjects, TheGroundDecalFollowsTheObjectAndItsGroup)
{
    GiveFlatGround();
    Editor_Object* pParent = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 1, V_Vector(4, 4, 2));
    Editor_Object* pChild = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 2, V_Vector(6, 4, 2));
    V_Decal& parentDecal = GiveGroundDecal(*pParent);
    V_Decal& childDecal = GiveGroundDecal(*pChild);
    pParent->AddJoin({0, 2});
    pChild->AddJoin({0, 1});

    pParent->SetPosition(V_Vector(5, 5, 2));
    VorneTest::ExpectVector(parentDecal.m_Position, V_Vector(5, 5, 2));
    // A translation moves the whole group, each member's decal with it.
    pChild->Translate(V_Vector(1, 2, 0));
    VorneTest::ExpectVector(parentDecal.m_Position, V_Vector(6, 7, 2));
    VorneTest::ExpectVector(childDecal.m_Position, V_Vector(7, 6, 2));
    VorneTest::ExpectVector(pParent->GetPosition(), V_Vector(6, 7, 2));

    pParent->SetScale(V_Vector(2, 3, 1));
    EXPECT_EQ(parentDecal.m_Scale.x, 2.0f);
    EXPECT_EQ(parentDecal.m_Scale.y, 3.0f);
    // A scale of no size stays with the object; the decal keeps its last one.
    pParent->SetScale(V_Vector(0, 3, 1));
    EXPECT_EQ(parentDecal.m_Scale.x, 2.0f);

    pParent->SetRotation(0, 0, 90);
    EXPECT_FLOAT_EQ(parentDecal.m_Rotation, -90.0f * 0.017453292f);
    float x = 0, y = 0, z = 0;
    pParent->GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 90.0f);

    // A decal the object decal pool no longer holds is reported, and the object still moves.
    pChild->ReleaseDecal(Doc());
    pParent->ReleaseDecal(Doc());
    const HVDECAL hGone = Doc().m_ObjectDecalManager.CreateDecal(0);
    pParent->SetObjectDecal(hGone);
    Doc().m_ObjectDecalManager.RemoveDecal(hGone);
    VorneTest::ExpectAssertion(u"pDecal");
    pParent->SetPosition(V_Vector(1, 1, 2));
    VorneTest::ExpectVector(pParent->GetPosition(), V_Vector(1, 1, 2));
    pParent->SetObjectDecal(nullptr);
}

// The overlap test of units, buildings and objects marks every in-view item of the layer the placed item covers,
// and clears the mark of one it no longer covers.
TEST_F(EditorObjects, AnOverlapMarksEveryItemItCoversOnItsLayer)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    // The banner's box is a unit square round its position.
    Editor_Object* pWest = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 1, V_Vector(4, 4, 2));
    Editor_Object* pEast = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 2, V_Vector(4.8f, 4, 2));
    Editor_Object* pFar = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 3, V_Vector(10, 10, 2));
    Editor_Object* pBelow =
        PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 4, V_Vector(12, 4, 2), V_TERRAIN_LAYER_BOTTOM);
    for (Editor_Object* pBuilding : {pWest, pEast, pFar, pBelow})
        Hub().AddToVisibleList(pBuilding);
    Editor_Object* pUnit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 5, V_Vector(0, 0, 2));

    const struct
    {
        const char* what;
        V_Vector at;
        uint32_t layer;
        bool valid;
        bool west, east, far;
    } cases[] = {
        {"between the two", V_Vector(4.4f, 4.5f, 2), V_TERRAIN_LAYER_TOP, false, true, true, false},
        {"on the far one", V_Vector(10.5f, 10, 2), V_TERRAIN_LAYER_TOP, false, false, false, true},
        {"in the open", V_Vector(8, 2, 2), V_TERRAIN_LAYER_TOP, true, false, false, false},
        {"over one of the other layer", V_Vector(12, 4, 2), V_TERRAIN_LAYER_TOP, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pUnit->SetTerrainLayer(c.layer);
        pUnit->SetPosition(c.at);
        EXPECT_EQ(Hub().IsPlacementFree(pUnit), c.valid);
        EXPECT_EQ(pWest->m_IsColliding, c.west);
        EXPECT_EQ(pEast->m_IsColliding, c.east);
        EXPECT_EQ(pFar->m_IsColliding, c.far);
        EXPECT_FALSE(pBelow->m_IsColliding);
    }
    // A building dragged over its own place does not collide with itself.
    EXPECT_TRUE(Hub().m_BuildingManager.IsPlacementFree(pFar));
    EXPECT_FALSE(pFar->m_IsColliding);
    // Decals and effects never collide with objects.
    for (uint32_t type : {PLACEABLE_OBJECT_TYPE_DECAL, PLACEABLE_OBJECT_TYPE_EFFECT})
    {
        pUnit->SetPlaceableType(type);
        pUnit->SetPosition(V_Vector(4.4f, 4.5f, 2));
        EXPECT_TRUE(Hub().m_BuildingManager.IsPlacementFree(pUnit)) << type;
    }
    pUnit->SetPlaceableType(PLACEABLE_OBJECT_TYPE_UNIT);
    VorneTest::ExpectAssertion(u"pObjectToCheck");
    EXPECT_FALSE(Hub().IsPlacementFree(nullptr));
}

// After the player settings change, units and buildings wear their players' team colours; objects keep theirs.
TEST_F(EditorObjects, TeamColoursFollowThePlayersOfUnitsAndBuildings)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    ASSERT_GE(doc.m_NumEditorTeamColorDatas, 3u);
    Editor_Object* pUnit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 1, V_Vector(2, 2, 2));
    Editor_Object* pBuilding = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 2, V_Vector(6, 2, 2));
    Editor_Object* pBanner = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 3, V_Vector(10, 2, 2));
    pUnit->SetPlayer(1);
    pBuilding->SetPlayer(2);
    pBanner->SetPlayer(1);
    const auto tint = [](const Editor_Object& object) { return object.GetModel()->GetColorData(0)->m_TintColor; };
    const V_Color bannerTint = tint(*pBanner);
    doc.m_Players[1].m_Color = 2;
    doc.m_Players[2].m_Color = 0;

    Hub().UpdateTeamColors();
    EXPECT_EQ(tint(*pUnit).GetPacked(), GetTeamColor(2).GetPacked());
    EXPECT_EQ(tint(*pBuilding).GetPacked(), GetTeamColor(0).GetPacked());
    EXPECT_EQ(tint(*pBanner).GetPacked(), bannerTint.GetPacked());
}

// The mode's box selection takes the unlocked units, buildings, objects and decals of the current layer in view
// whose boxes meet the rectangle; locked items and the other layer keep their selection, and the missed ones are
// let go unless adding.
TEST_F(EditorObjects, BoxSelectionSpansEveryKindOfTheCurrentLayer)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    Editor_Object* pKeep = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 1, V_Vector(4, 4, kMarkupGround));
    Editor_Object* pLocked =
        PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 2, V_Vector(4.6f, 3.6f, kMarkupGround));
    Editor_Object* pMissed = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 3, V_Vector(12, 12, kMarkupGround));
    Editor_Object* pBelow =
        PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 4, V_Vector(4, 4, kMarkupGround), V_TERRAIN_LAYER_BOTTOM);
    Editor_Decal* pDecal = PlaceDecal(1, 5, V_Vector(3.6f, 4.4f, kMarkupGround));
    ASSERT_NE(pDecal, nullptr);
    pLocked->SetLocked(true);
    for (Editor_Object* pObject : {pKeep, pLocked, pMissed, pBelow})
        Hub().AddToVisibleList(pObject);
    Doc().m_DecalManager.UpdateDecals(1000);
    LookDownAt(V_Vector(8, 8, kMarkupGround), 20.0f);
    Hub().m_DecalManager.BuildVisibleList();
    ASSERT_EQ(Hub().m_DecalManager.GetVisibleItems().GetSize(), 1u);

    // A rectangle round the corner of the keep and the decal.
    const RECT rect = ScreenRect(V_Vector(3, 5, kMarkupGround), V_Vector(5, 3, kMarkupGround));
    const struct
    {
        const char* what;
        bool additive;
        bool lockedSelectedBefore;
    } cases[] = {
        {"replacing", false, false},
        {"replacing, the locked one selected", false, true},
        {"adding", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hub().SelectItem(pMissed);
        Hub().SelectItem(pBelow);
        if (c.lockedSelectedBefore)
            Hub().SelectItem(pLocked);
        Hub().SelectInFrustum(false, rect, c.additive);
        EXPECT_TRUE(pKeep->IsSelected());
        EXPECT_TRUE(pDecal->IsSelected());
        EXPECT_EQ(pLocked->IsSelected(), c.lockedSelectedBefore);
        EXPECT_EQ(pMissed->IsSelected(), c.additive);
        EXPECT_TRUE(pBelow->IsSelected());
        Hub().ClearSelection();
    }
}
