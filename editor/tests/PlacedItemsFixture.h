#pragma once
// Placed objects and decals as the objects mode makes them: a document shown by a main frame and naming a 3D view of
// its own (commands refuse to run without one), the rasterizer started headless with the model manager, both decal
// pools of a new level, ground on the layers a test asks for, and type rows of units, buildings and objects over the
// sample Models rows. A view from above frames what a test looks at.

#include "LevelDocumentFixture.h"
#include "MarkupFixture.h"

#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "SampleModelArchives.h"
#include "TestFrame.h"
#include "TestPng.h"
#include "editor/objects/Editor_WalkableMeshManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "game/WalkableMesh.h"

#include <functional>
#include <vector>

namespace MedTest
{
// Rows of the type tables the tests place from: the sample Models rows 1 (a rock), 2 (the banner, a box mesh to
// colour) and 3 (a deck units walk on), and the forest, whose model comes from the sample model event.
enum PlacedItemsRow : uint32_t
{
    kRockRow = 0,
    kBannerRow = 1,
    kDeckRow = 2,
    kModelEventRow = 3,
};

inline constexpr uint32_t kRockModelID = 1;
// The flat ground of the underground layer lies this far below the origin.
inline constexpr float kBottomLayerGround = -30.0f;

inline EditorObjectData PlacedItemsTypeRow(const char16_t* name, const char16_t* enumName, uint32_t modelID)
{
    EditorObjectData row;
    row.m_Name = name;
    row.m_EnumName = enumName;
    row.m_IsPresent = true;
    row.m_ModelID = modelID;
    return row;
}

// The type rows the tests place from, in the hub's unit, building and object managers.
inline void GivePlacedItemsTypeRows(Editor_PlaceableObjectsManager& hub)
{
    const uint32_t banner = SampleModelArchives::kBannerModelID;
    const uint32_t deck = SampleModelArchives::kDeckModelID;
    hub.m_UnitManager.SetTypeData({PlacedItemsTypeRow(u"Knight", u"UNIT_KNIGHT", banner)});
    hub.m_BuildingManager.SetTypeData({PlacedItemsTypeRow(u"Keep", u"BUILDING_KEEP", banner)});
    EditorObjectData deckRow = PlacedItemsTypeRow(u"Deck", u"OBJECT_DECK", deck);
    deckRow.m_IsWalkable = true;
    EditorObjectData forestRow = PlacedItemsTypeRow(u"Forest", u"OBJECT_FOREST", V_MAX_ULONG);
    forestRow.m_ModelEventID = 0;
    hub.m_ObjectManager.SetTypeData({PlacedItemsTypeRow(u"Rock", u"OBJECT_ROCK", kRockModelID),
                                     PlacedItemsTypeRow(u"Banner", u"OBJECT_BANNER", banner), deckRow, forestRow});
}

// A unit, building or object of the row, with its model (and the walkable meshes of a walkable type), named after
// its type and filed in the document's hub.
inline Editor_Object* PlacePlacedItemsObject(CMedDoc& doc, uint32_t placeableType, uint32_t row, uint32_t guid,
                                             const V_Vector& position, uint32_t layer = V_TERRAIN_LAYER_TOP)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    const EditorObjectData* pType = hub.GetPlaceableData(row, placeableType);
    EXPECT_NE(pType, nullptr);
    auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pObject->SetPlaceableType(placeableType);
    pObject->SetTypeIndex(row);
    pObject->SetDataType(placeableType, row);
    pObject->SetTypeData(pType);
    pObject->SetModelID(pType->m_ModelID);
    pObject->SetNumVariants(1);
    pObject->SetVariant(1);
    EXPECT_TRUE(pObject->RecreateModel(pType->m_ModelID, &doc));
    pObject->SetGUID(guid);
    pObject->SetTerrainLayer(layer);
    pObject->SetName(doc.MakeUniqueName(pType->m_Name));
    pObject->SetScale(V_Vector(1, 1, 1));
    pObject->SetPosition(position);
    if (pType->m_IsWalkable)
        pObject->SetWalkableMesh(doc.m_WalkableMeshManager.CreateWalkableMeshes(*pObject));
    hub.AddObject(pObject);
    return pObject;
}

// The frame a test drew: pixels from the top row in B, G, R, A order, and its size.
struct DrawnFrame
{
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;

    DWORD At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
    bool Holds(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && UINT(x) < width && UINT(y) < height; }
};

class PlacedItemsFixture : public MarkupFixture
{
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        ASSERT_TRUE(Hub().IsInitialised());
        // The decal pools of a new level, and the render utilities' buffers the 3D view's start-up makes.
        Doc().InitDecalManagers();
        ASSERT_TRUE(V_RUT::CreateBuffers());
        GivePlacedItemsTypeRows(Hub());
        GiveRasterView();
    }

    void TearDown() override
    {
        // The history's copies of items and the placed items let go of their engine decals and models before the
        // ground and the engine go.
        if (m_Doc)
        {
            m_Doc->ResetHistory(true);
            Hub().Reset();
        }
        MarkupFixture::TearDown();
    }

    Editor_PlaceableObjectsManager& Hub() { return Doc().m_EditorObjectManager; }

    // Flat ground of 16 x 16 tiles on the surface and, at kBottomLayerGround, underground.
    // draw() under an ambient light alone of the colour, depth tested and written, neither alpha tested nor blended,
    // as the 3D view's opaque pass draws; the light is put back after.
    template <typename Draw> static void DrawUnderAmbientLight(const V_Color& colour, Draw draw)
    {
        const bool lighting = V_Rasterizer::EnableLighting(true);
        const V_Color ambient = V_Rasterizer::SetAmbientLightColor(colour);
        const float intensity = V_Rasterizer::SetAmbientLightIntensity(1.0f);
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
        V_Rasterizer::EnableAlphaTest(false);
        V_Rasterizer::EnableAlphaBlend(false);
        draw();
        V_Rasterizer::SetAmbientLightIntensity(intensity);
        V_Rasterizer::SetAmbientLightColor(ambient);
        V_Rasterizer::EnableLighting(lighting);
    }

    void GiveGroundOnBothLayers()
    {
        GiveFlatGround(V_TERRAIN_LAYER_TOP);
        GiveGround(
            V_TERRAIN_LAYER_BOTTOM, 16.0f, [](float, float) { return 0.0f; }, V_Vector(0, 0, kBottomLayerGround));
    }

    // A new level of one flat 64 x 64 layer of ground, as New makes it, for a test that draws the ground.
    void MakeNewLevel()
    {
        StartEngine();
        AnswerTopLayerOnly(m_NewLevel, 1);
        Doc().SetNewLevelSource(&m_NewLevel);
        ASSERT_TRUE(Doc().OnNewDocument()); // the start-up New builds nothing
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().m_IsLevelLoaded);
    }

    // A unit, building or object of the row, with its model (and the walkable meshes of a walkable type), named
    // after its type and filed in the hub.
    Editor_Object* PlaceObject(uint32_t placeableType, uint32_t row, uint32_t guid, const V_Vector& position,
                               uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        return PlacePlacedItemsObject(Doc(), placeableType, row, guid, position, layer);
    }

    // A decal of the Decals row (0 the scorch, 1 the spot shadow) placed as the place command places it.
    Editor_Decal* PlaceDecal(uint32_t row, uint32_t guid, const V_Vector& position,
                             uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        Editor_Decal* pDecal = Hub().m_DecalManager.CreateDecal(row, guid, layer);
        EXPECT_NE(pDecal, nullptr);
        if (pDecal != nullptr)
            pDecal->SetPosition(position);
        return pDecal;
    }

    // The view from the height straight down onto the point, north up, as the 3D view sets it for a frame.
    static void LookDownAt(const V_Vector& centre, float height)
    {
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(V_Vector(centre.x, centre.y, centre.z + height), centre, V_Vector(0, 1, 0));
    }

    // The screen rectangle between the points' projections under the current view.
    static RECT ScreenRect(const V_Vector& topLeft, const V_Vector& bottomRight)
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        V_Rasterizer::GetScreenPosition(topLeft, left, top);
        V_Rasterizer::GetScreenPosition(bottomRight, right, bottom);
        return RECT{left, top, right, bottom};
    }

    // One frame of the current layer's ground as the 3D view draws it under the current view, then what the test
    // draws over it; kept as a PNG of the name.
    DrawnFrame DrawFrame(const char* name, const std::function<void()>& drawOver)
    {
        Editor_TerrainManager& terrains = Doc().m_TerrainManager;
        V_Rasterizer::SetClearColor(V_COLOR_BLACK);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        const bool lighting = V_Rasterizer::EnableLighting(false);
        terrains.InvalidateHyperTerrainMeshes();
        terrains.UpdateClouds(false);
        terrains.UpdateMaterials();
        terrains.GetEditorTerrain(Doc().m_CurrentTerrainLayer)->GetTerrain()->UpdateVisibility();
        terrains.DrawTerrain();
        V_Rasterizer::EnableLighting(lighting);
        drawOver();
        V_Rasterizer::EndScene();
        DrawnFrame frame;
        frame.pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), frame.width, frame.height);
        VorneTest::SaveFramePng(name, frame.width, frame.height, reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                static_cast<size_t>(frame.width) * 4);
        return frame;
    }

    ScriptedNewLevel m_NewLevel;
};
} // namespace MedTest
