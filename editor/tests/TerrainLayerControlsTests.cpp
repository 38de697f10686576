// The terrain panel's direct edits of the level: the bottom layer made and removed, every patch of the layer
// removed and the selected patch sunk under the ground; none of them may leave the document pointing at what went.

#include "NewTerrainLevel.h"
#include "ScriptedMessageBoxes.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/TerrainLayerControls.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Terrain/V_Terrain.h"

#include <vector>

using namespace MedTest;

namespace
{
// Adds to the level fixture a square level of chosen size and two readers that pick one layer's
// entries out of the document's lists, so that a test can see what a layer edit left behind.
class TerrainLayerControlsTest : public NewTerrainLevel
{
protected:
    // A top layer only, of the given size.
    void MakeLevelOfSize(uint32_t size)
    {
        // The rasterizer and the terrains are started before the level is made. The dialog gets
        // its answers and its size before the document takes it as the source, because
        // OnNewDocument builds the level from it at once.
        StartRasterizer();
        StartTerrains();
        AnswerTopLayerOnly(m_Dialog, 0);
        m_Dialog.m_Settings.m_MapWidth = m_Dialog.m_Settings.m_MapDepth = size;
        Doc().SetNewLevelSource(&m_Dialog);
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().OnNewDocument());
    }

    // Copies the names of the boundaries on the given layer in list order. A layer without
    // boundaries gives an empty vector, so comparing with a one-name vector also proves that there
    // is no second boundary.
    std::vector<std::u16string> BoundaryNames(uint32_t layer)
    {
        std::vector<std::u16string> names;
        for (auto* node = Doc().m_CameraBoundaryManager.GetBoundaries().GetHeadNode(); node; node = node->next)
            if (node->element->m_TerrainLayer == layer)
                names.emplace_back(node->element->m_Name.GetBuffer(), node->element->m_Name.GetSize());
        return names;
    }

    // Counts the camera planes tagged with the layer. This list holds its planes by value, where
    // the boundary list holds pointers, hence the different access to the element.
    uint32_t PlanesOn(uint32_t layer)
    {
        uint32_t count = 0;
        for (auto* node = Doc().m_CameraPlanes.GetHeadNode(); node; node = node->next)
            count += node->element.m_TerrainLayer == layer ? 1 : 0;
        return count;
    }
};
} // namespace

// The height passed in, -30, must come back as the new layer's z, while its x and y stay at 0 and
// it gets as many vertices across as the top layer.
TEST_F(TerrainLayerControlsTest, NewBelowMakesTheBottomLayerUnderTheTopOneWithItsBoundaryAndMesh)
{
    MakeLevelOfSize(256);
    CMedDoc& doc = Doc();
    // Cleared after the level is made, so that the modified flag found below can only come from
    // the new layer.
    doc.SetModifiedFlag(FALSE);
    ASSERT_TRUE(TerrainLayerControls::NewBottomLayer(doc, 0, 1, -30));

    const V_Terrain* pBottom = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(pBottom->GetOrigin().x, 0.0f);
    EXPECT_EQ(pBottom->GetOrigin().y, 0.0f);
    EXPECT_EQ(pBottom->GetOrigin().z, -30.0f);
    EXPECT_EQ(pBottom->GetNumVertsAcross(), doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetNumVertsAcross());
    EXPECT_NE(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(BoundaryNames(V_TERRAIN_LAYER_BOTTOM), std::vector<std::u16string>{u"Default 1"});
    EXPECT_NE(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_BOTTOM], nullptr);
    EXPECT_TRUE(doc.m_AreRegionsStale);
    EXPECT_TRUE(doc.IsModified());

    // A second bottom layer is refused.
    VorneTest::ExpectAssertion(u"m_hTerrainObject == V_INVALID_HANDLE");
    // The refused call asks for -20, a different height, so an origin still at -30 shows that the
    // first layer was left alone.
    EXPECT_FALSE(TerrainLayerControls::NewBottomLayer(doc, 0, 1, -20));
    EXPECT_EQ(doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM)->GetOrigin().z, -30.0f);
}

// A camera plane left behind by a deleted layer could lift the mesh of the next one, so the test
// measures the mesh height at one point before the deletion and again on a fresh layer.
TEST_F(TerrainLayerControlsTest, DeleteBelowTakesTheCameraMeshAndPlanesAndANewLayerStartsAfresh)
{
    MakeLevelOfSize(64);
    CMedDoc& doc = Doc();
    ASSERT_TRUE(TerrainLayerControls::NewBottomLayer(doc, 0, 0, -30));
    // A camera plane lifts the bottom layer's mesh high above its ground.
    CameraPlane plane;
    plane.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    // The plane spans 0 to 64 both ways, the whole level, so the point (20, 20) measured below
    // lies inside it. Its height of 25 is far above a layer made at -30.
    plane.m_FirstColumn = plane.m_FirstRow = 0.0f;
    plane.m_LastColumn = plane.m_LastRow = 64.0f;
    plane.m_Heights[0] = plane.m_Heights[1] = 25.0f;
    doc.m_CameraPlanes.AddTail(plane);
    // The mesh is built again after the plane has joined the list, so that the height read next
    // includes it. That height is kept as a number because the deletion takes the mesh data away.
    doc.InitCameraMesh(V_TERRAIN_LAYER_BOTTOM);
    doc.BuildCameraMesh(V_TERRAIN_LAYER_BOTTOM);
    const float lifted = doc.GetCameraMeshHeight(V_TERRAIN_LAYER_BOTTOM, 20.0f, 20.0f);

    doc.SetModifiedFlag(FALSE);
    TerrainLayerControls::DeleteBottomLayer(doc);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_BOTTOM], nullptr);
    EXPECT_EQ(PlanesOn(V_TERRAIN_LAYER_BOTTOM), 0u);

    ASSERT_TRUE(TerrainLayerControls::NewBottomLayer(doc, 0, 0, -30));
    const float fresh = doc.GetCameraMeshHeight(V_TERRAIN_LAYER_BOTTOM, 20.0f, 20.0f);
    // Being lower than before shows that the old plane no longer lifts the mesh, and staying
    // within 1 of the new ground shows that nothing else does.
    EXPECT_LT(fresh, lifted);
    EXPECT_NEAR(fresh, doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM)->GetHeightAt(20.0f, 20.0f), 1.0f);
}

// The document keeps plain pointers to the selected and the dragged patch. Both must become null
// when their patches are removed, or later code would follow them to patches that no longer exist.
TEST_F(TerrainLayerControlsTest, PatchesThatGoTakeTheSelectionAndTheDragWithThem)
{
    MakeNewLevel();
    CMedDoc& doc = Doc();
    V_HyperTerrain2Layer& patches = *Top().GetHyperTerrainLayer();
    ASSERT_TRUE(Top().PlaceHyperTerrainPatch(&doc, 0.0f, 0.0f, 8, -0.001f, 0));
    ASSERT_TRUE(Top().PlaceHyperTerrainPatch(&doc, 16.0f, 16.0f, 8, -0.001f, 0));
    // The points (1, 1) and (17, 17) lie just inside the two patches placed at 0 and 16. Selection
    // and drag thus hold different patches, and each pointer is checked on its own.
    doc.m_pSelectedPatch = patches.GetPatchAt(1.0f, 1.0f);
    doc.m_pDraggedPatch = patches.GetPatchAt(17.0f, 17.0f);
    ASSERT_NE(doc.m_pSelectedPatch, nullptr);
    ASSERT_NE(doc.m_pDraggedPatch, nullptr);

    doc.SetModifiedFlag(FALSE);
    TerrainLayerControls::DeleteAllHyperTerrain(doc);
    EXPECT_EQ(patches.GetNumPatches(), 0u);
    EXPECT_EQ(doc.m_pSelectedPatch, nullptr);
    EXPECT_EQ(doc.m_pDraggedPatch, nullptr);
    EXPECT_TRUE(doc.IsModified());
    // Conform has nothing left to reach.
    EXPECT_FALSE(TerrainLayerControls::ConformSelectedPatchBelowTerrain(doc));

    // Undoing a paste removes its patch, and the selection with it.
    ASSERT_TRUE(Top().PlaceHyperTerrainPatch(&doc, 0.0f, 0.0f, 8, -0.001f, 0));
    doc.m_TerrainManager.CopyPatch(patches.GetPatchAt(1.0f, 1.0f));
    // The copy goes to (24, 24), clear of its source at (0, 0), so the lookup at (25, 25) selects
    // the pasted patch. The paste is the last command, so a single Undo takes it back.
    doc.m_TerrainManager.PasteHyperTerrainPatch(V_Vector(24.0f, 24.0f, 0.0f));
    doc.m_pSelectedPatch = patches.GetPatchAt(25.0f, 25.0f);
    ASSERT_NE(doc.m_pSelectedPatch, nullptr);
    doc.Undo();
    EXPECT_EQ(doc.m_pSelectedPatch, nullptr);
}

// The patch starts more than 1 above the ground at its middle, which is checked first, so that its
// later place just below can only come from the conform.
TEST_F(TerrainLayerControlsTest, ConformPutsTheSelectedPatchJustUnderTheGround)
{
    MakeNewLevel();
    CMedDoc& doc = Doc();
    V_HyperTerrain2Layer& patches = *Top().GetHyperTerrainLayer();
    ASSERT_TRUE(Top().PlaceHyperTerrainPatch(&doc, 8.0f, 8.0f, 8, 2.0f, 0));
    V_HyperTerrain2* pPatch = patches.GetPatchAt(9.0f, 9.0f);
    ASSERT_NE(pPatch, nullptr);
    const V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    EXPECT_GT(pPatch->GetTargetHeight(12.0f, 12.0f), ground.GetHeightAt(12.0f, 12.0f) + 1.0f);

    doc.m_pSelectedPatch = pPatch;
    ASSERT_TRUE(TerrainLayerControls::ConformSelectedPatchBelowTerrain(doc));
    // The patch runs from 8 to 16, so these points are its near corner, its middle and a place
    // just short of its far corner. The tolerance of 0.0001 is a tenth of the 0.001 gap, so a
    // patch lying level with the ground would fail. Target and current height are both compared,
    // which shows that the patch is moved at once.
    for (const float at : {8.0f, 12.0f, 15.875f})
    {
        EXPECT_NEAR(pPatch->GetTargetHeight(at, at), ground.GetHeightAt(at, at) - 0.001f, 1e-4f) << at;
        EXPECT_NEAR(pPatch->GetCurrentHeight(at, at), ground.GetHeightAt(at, at) - 0.001f, 1e-4f) << at;
    }
}
