// The hyper-terrain patch and height brush commands: the layer's share of patches and the top layer's bounds limit
// placing, raising makes the patches round the brush, and every brush tick undoes to exactly what it found.

#include "RasterViewLevelFixture.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/HyperTerrainColorCmd.h"
#include "editor/terrain/HyperTerrainHeightCmd.h"
#include "editor/terrain/PaintHyperTerrainHeightCmd.h"
#include "editor/terrain/PlaceHyperTerrainPatchCommand.h"
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// Drives the hyper-terrain commands on the top layer of a fresh square level. A test calls
// NewLevel first, since the other helpers reach into the level it builds. Patches come either from
// PlacePatch or from a brush: StampFootprint writes points into the document, and Tick then runs a
// brush command over them. PatchBits takes a snapshot of the patches, and comparing the snapshots
// round a tick, its undo and its redo tells whether the history is exact.
class HyperTerrainCommands : public RasterViewLevelFixture
{
protected:
    // A new square level of the side, its top layer shown, the sample data's patch type current.
    void NewLevel(uint32_t side)
    {
        AnswerTopLayerOnly(m_NewLevel, 0);
        m_NewLevel.m_Settings.m_MapWidth = m_NewLevel.m_Settings.m_MapDepth = side;
        Doc().SetNewLevelSource(&m_NewLevel);
        // Done once per test: a second NewLevel in the same test, as with 128 and then 256, goes
        // straight to the New that builds a level.
        if (!m_Started)
        {
            // The program's start-up New builds nothing.
            StartEngine();
            ASSERT_TRUE(Doc().OnNewDocument());
            m_Started = true;
        }
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().m_LevelSystem.DoesTerrainExist());
        Doc().m_CurrentHyperTerrainType = 0;
        Doc().m_CurrentBrush.m_Rate = 0.5f;
    }

    V_HyperTerrain2Layer& Patches()
    {
        return *Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetHyperTerrainLayer();
    }

    bool PlacePatch(uint32_t x, uint32_t y, uint32_t size = 8)
    {
        auto* pCmd = V_NewObject<PlaceHyperTerrainPatchCommand>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), x, y, size);
        return Doc().ExecuteCommand(pCmd, false);
    }

    // The document's footprint on the hyper-terrain grid: the points of a square of grid steps round (x, y).
    void StampFootprint(float x, float y, int32_t half, float weight = 1.0f)
    {
        CMedDoc& doc = Doc();
        // The footprint is rewritten from entry 0: half = 0 stamps one point, half = 12 up to 25 x
        // 25 = 625. Points with a negative column or row are left out, because both are stored
        // unsigned and would wrap to huge values.
        doc.m_NumBrushFootprint = 0;
        const auto column = static_cast<int32_t>(x / HYPERTERRAIN_FOOTPRINT_SPACING);
        const auto row = static_cast<int32_t>(y / HYPERTERRAIN_FOOTPRINT_SPACING);
        for (int32_t dy = -half; dy <= half; ++dy)
            for (int32_t dx = -half; dx <= half; ++dx)
                if (column + dx >= 0 && row + dy >= 0)
                    doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {weight, 0, static_cast<uint32_t>(column + dx),
                                                                       static_cast<uint32_t>(row + dy), 0};
    }

    // Unlike PlacePatch, this puts the command into the history even when it changed nothing, so
    // each Tick needs an Undo of its own.
    template <typename Command, typename... Args> void Tick(Args&&... args)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        // The view records a brush tick whatever it did.
        pCmd->Execute();
        Doc().AddCommand(pCmd, false);
    }

    uint32_t ColorAt(float x, float y) { return Patches().GetVertexColorAt(x, y); }

    // Every height of every patch vertex, as bits, in slot order.
    std::vector<uint32_t> PatchBits()
    {
        std::vector<uint32_t> bits;
        Editor_Terrain& terrain = *Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
        for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
            if (const V_HyperTerrain2* pPatch = terrain.GetPatchInSlot(slot))
                for (uint32_t i = 0; i < pPatch->GetNumVerts(); ++i)
                {
                    // Comparing words instead of floats keeps 0.0 and -0.0 apart and lets a NaN
                    // equal itself. A patch added or removed shows as well, since it changes the
                    // length of the list.
                    const V_HyperTerrain2Vertex& vertex = pPatch->GetVertices()[i];
                    for (float value : {vertex.m_TargetHeight, vertex.m_AnimatedHeight, vertex.m_CurrentHeight})
                    {
                        uint32_t word = 0;
                        std::memcpy(&word, &value, sizeof(word));
                        bits.push_back(word);
                    }
                    bits.push_back(vertex.m_Color);
                }
        return bits;
    }

    bool m_Started = false;
};
} // namespace

TEST_F(HyperTerrainCommands, PlacingKeepsToTheLayersShareOfPatchesAndToTheTopLayer)
{
    // 30 % of a 16 x 16 grid of cells is 76.8: the 76th patch is the last.
    NewLevel(128);
    for (uint32_t i = 0; i < 75; ++i)
        ASSERT_TRUE(PlacePatch((i % 16) * 8, (i / 16) * 8)) << i;
    // i = 75 goes to column 75 % 16 = 11 and row 75 / 16 = 4, which is (88, 32), and the next one
    // to (96, 32). Both cells are free and inside the map, so the second refusal comes from the
    // share alone.
    EXPECT_TRUE(PlacePatch((75 % 16) * 8, (75 / 16) * 8));
    EXPECT_FALSE(PlacePatch((76 % 16) * 8, (76 / 16) * 8));
    EXPECT_EQ(Patches().GetNumPatches(), 76u);

    // A 32 x 32 grid of cells allows 307 patches, so the share refuses none of the places below. A
    // patch 8 wide fits up to x = 256 - 8 = 248. The second (0, 0) finds its cell taken, and (4,
    // 4) overlaps patches already there.
    NewLevel(256);
    const struct
    {
        uint32_t x, y;
        bool placed;
    } places[] = {
        {248, 0, true}, {249, 0, false}, {0, 0, true}, {8, 0, true}, {0, 0, false}, {4, 4, false}, {0, 249, false},
    };
    for (const auto& place : places)
        EXPECT_EQ(PlacePatch(place.x, place.y), place.placed) << place.x << ", " << place.y;
    EXPECT_EQ(Patches().GetNumPatches(), 3u);
    // The last patch placed is the one at (8, 0). The three refusals after it left no steps, so a
    // single Undo reaches it.
    Doc().Undo();
    EXPECT_EQ(Patches().GetPatchAt(8.5f, 0.5f), nullptr);
    EXPECT_NE(Patches().GetPatchAt(0.5f, 0.5f), nullptr);
}

TEST_F(HyperTerrainCommands, RaisingPlacesThePatchesRoundThePointAndItsUndoRemovesThem)
{
    NewLevel(64);
    StampFootprint(7.5f, 3.0f, 0);
    Tick<PaintHyperTerrainHeightCmd>(false);
    EXPECT_EQ(Patches().GetNumPatches(), 0u);

    Tick<PaintHyperTerrainHeightCmd>(true);
    ASSERT_EQ(Patches().GetNumPatches(), 2u);
    const V_HyperTerrain2* pOwn = Patches().GetPatchAt(8.5f, 0.5f);
    const V_HyperTerrain2* pLeft = Patches().GetPatchAt(0.5f, 0.5f);
    ASSERT_NE(pOwn, nullptr);
    ASSERT_NE(pLeft, nullptr);
    EXPECT_EQ(pOwn->GetX(), 8.0f);
    EXPECT_EQ(pLeft->GetX(), 0.0f);
    // The expected height is the ground, less the 0.001 a new patch starts below it, plus rate 0.5
    // at weight 1. The tolerance is a tenth of that offset, so a patch starting level with the
    // ground would fail.
    const float ground = Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(7.5f, 3.0f);
    EXPECT_NEAR(pLeft->GetTargetHeight(7.5f, 3.0f), ground - 0.001f + 0.5f, 1e-4f);

    Doc().Undo();
    EXPECT_EQ(Patches().GetNumPatches(), 0u);
    Doc().Redo();
    EXPECT_EQ(Patches().GetNumPatches(), 2u);

    // With the cell's own patch there and none on the right, nothing more is placed.
    Doc().Undo();
    ASSERT_TRUE(PlacePatch(0, 0));
    Tick<PaintHyperTerrainHeightCmd>(true);
    EXPECT_EQ(Patches().GetNumPatches(), 1u);
}

// Each iteration ends with its tick redone, so every brush works on what the ones before it left,
// and reordering the table changes what each meets. A brush that alters no vertex fails the test.
TEST_F(HyperTerrainCommands, EveryHeightBrushUndoesBitForBitAndRedoesItsOwnTick)
{
    NewLevel(64);
    ASSERT_TRUE(PlacePatch(0, 0));
    ASSERT_TRUE(PlacePatch(8, 0));
    // Ground to work on: a hill across the shared edge.
    StampFootprint(8.0f, 4.0f, 12, 0.7f);
    Tick<PaintHyperTerrainHeightCmd>(true);
    Doc().m_HyperTerrainConstrainValue = 0.25f;
    const struct
    {
        const char* name;
        std::function<void()> tick;
    } brushes[] = {
        {"raise", [this] { Tick<PaintHyperTerrainHeightCmd>(true); }},
        {"lower below the ground", [this] { Tick<PaintHyperTerrainHeightCmd>(false); }},
        {"flatten to the highest", [this] { Tick<FlattenHyperTerrainHeightCmd>(); }},
        {"flatten to an elevation",
         [this]
         {
             // The flag is on only while the tick runs. It is off again when the loop redoes the
             // tick, so the redo must not depend on the document's present flag if the bits are to
             // match.
             Doc().m_HyperTerrainConstrainToElevation = true;
             Tick<FlattenHyperTerrainHeightCmd>();
             Doc().m_HyperTerrainConstrainToElevation = false;
         }},
        {"flatten above the ground",
         [this]
         {
             // The brushes before left their ticks done: another value than the elevation's.
             Doc().m_HyperTerrainConstrainValue = 0.6f;
             Doc().m_HyperTerrainConstrainToHeight = true;
             Tick<FlattenHyperTerrainHeightCmd>();
             Doc().m_HyperTerrainConstrainToHeight = false;
         }},
        {"roughen", [this] { Tick<RoughenHyperTerrainHeightCmd>(); }},
        {"smooth", [this] { Tick<SmoothHyperTerrainHeightCmd>(20); }},
    };
    Doc().m_CurrentBrush.m_Rate = 3.0f;
    for (const auto& brush : brushes)
    {
        SCOPED_TRACE(brush.name);
        StampFootprint(7.0f, 4.0f, 9);
        const std::vector<uint32_t> before = PatchBits();
        brush.tick();
        const std::vector<uint32_t> after = PatchBits();
        EXPECT_NE(after, before);
        // Something else draws from the document's generator between the tick and its redo.
        Doc().m_Random.GetUnsigned();
        Doc().Undo();
        EXPECT_EQ(PatchBits(), before);
        Doc().Redo();
        EXPECT_EQ(PatchBits(), after);
    }
}

TEST_F(HyperTerrainCommands, AnOpenDropsGridBoundPatchesThatStandOffThePatchGrid)
{
    NewLevel(64);
    // Type 8 is bound to the patch grid, type 0 is not. With grid steps of 8, (4, 0) is off in x,
    // (16, 3) is off in y and (8, 16) fits. (36, 36) is off as well, at 4.5 steps, but its type
    // lets it stay.
    const struct
    {
        float x, y;
        int32_t type;
        bool kept;
    } patches[] = {
        {4.0f, 0.0f, 8, false},
        {16.0f, 3.0f, 8, false},
        {8.0f, 16.0f, 8, true},
        {36.0f, 36.0f, 0, true},
    };
    // Each with a raised vertex: a patch wholly under the ground is not saved.
    for (const auto& patch : patches)
    {
        ASSERT_NE(Patches().CreatePatch(patch.x, patch.y, 4, -0.001f, patch.type, 0, 0), nullptr);
        Patches().AdjustHeightAt(patch.x + 2.0f, patch.y + 2.0f, 1.0f);
    }
    CMedDoc& doc = Doc();
    doc.m_LevelSystem.m_MapName = u"Patches";
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"patches.hvm").c_str()));
    ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(u"patches.hvm").c_str()));
    for (const auto& patch : patches)
        EXPECT_EQ(Patches().GetPatchAt(patch.x + 1.0f, patch.y + 1.0f) != nullptr, patch.kept)
            << patch.x << ", " << patch.y;
    // The count also catches a patch that was moved onto the grid instead of dropped, which the
    // probes above could miss.
    EXPECT_EQ(Patches().GetNumPatches(), 2u);
}

TEST_F(HyperTerrainCommands, ColourBrushesPaintThePatchesAndUndoToTheColoursTheyFound)
{
    NewLevel(64);
    ASSERT_TRUE(PlacePatch(0, 0));
    ASSERT_TRUE(PlacePatch(8, 0));
    CMedDoc& doc = Doc();
    doc.m_PaintColor = 0x00306090; // a COLORREF: red 0x90, green 0x60, blue 0x30
    doc.m_CurrentBrush.m_Rate = 1.0f;
    // The COLORREF holds blue, green and red from the high byte down, the vertex colour alpha,
    // red, green and blue, hence 0xFF906030. The order of the entries matters: painting again puts
    // a colour back at the centre, so that the smoothing mixes it with the white round it.
    const struct
    {
        const char* name;
        std::function<void()> tick;
        uint32_t colorAtCentre;
    } brushes[] = {
        {"paint", [this] { Tick<PaintHyperTerrainVertexColorCommand>(false); }, 0xFF906030u},
        {"paint white", [this] { Tick<PaintHyperTerrainVertexColorCommand>(true); }, 0xFFFFFFFFu},
        {"paint again", [this] { Tick<PaintHyperTerrainVertexColorCommand>(false); }, 0xFF906030u},
        // Centre weight 0: the plain average of the eight points a unit round, white on the patches, and below the
        // layer's edge the vertex's own colour, which the average weighs three times.
        {"smooth", [this] { Tick<SmoothHyperTerrainVertexColorCommand>(0); }, 0xFFD5C3B1u},
    };
    for (const auto& brush : brushes)
    {
        SCOPED_TRACE(brush.name);
        StampFootprint(8.0f, 0.5f, 0);
        const std::vector<uint32_t> before = PatchBits();
        brush.tick();
        // For the smoothing, three of the eight neighbours lie at y = -0.5, off the layer, and
        // count as the vertex's own colour. Red is (5 * 255 + 3 * 144) / 8 = 213, green (1275 + 3
        // * 96) / 8 = 195 and blue (1275 + 3 * 48) / 8 = 177, fractions cut off: 0xD5C3B1.
        EXPECT_EQ(ColorAt(8.0f, 0.5f), brush.colorAtCentre);
        const std::vector<uint32_t> after = PatchBits();
        EXPECT_NE(after, before);
        doc.Undo();
        EXPECT_EQ(PatchBits(), before);
        doc.Redo();
        EXPECT_EQ(PatchBits(), after);
    }
}

TEST_F(HyperTerrainCommands, WithTheHyperTerrainShownTheColourToolsPaintItsPatches)
{
    NewLevel(64);
    LookAt(V_Vector(4.0f, -10.0f, 20.0f), V_Vector(4.0f, 4.0f, 0.0f));
    ASSERT_TRUE(PlacePatch(0, 0));
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_ShowHyperTerrain = true;
    doc.m_BrushFootprintMode = 1;
    doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = 5;
    doc.m_CurrentBrush.BuildWeights();
    const struct
    {
        uint32_t tool;
        const char16_t* command;
    } tools[] = {
        {TERRAINTOOL_VERTEXCOLOR, u"Paint HyperTerrain Vertex Color"},
        {TERRAINTOOL_SMOOTHCOLOR, u"Smooth HyperTerrain Vertex Color"},
        {TERRAINTOOL_HYPER_RAISE, u"Paint HyperTerrain Height"},
        {TERRAINTOOL_HYPER_FLATTEN, u"Flatten HyperTerrain"},
    };
    for (const auto& tool : tools)
    {
        doc.m_TerrainTool = tool.tool;
        Frame();
        Click(V_Vector(4.0f, 4.0f, 0.0f));
        // The four labels differ, so a click that recorded nothing would leave the previous tool's
        // label here and fail.
        EXPECT_EQ(Text(doc.GetCurrentHistoryNode()->element->m_Name), tool.command) << tool.tool;
    }
}
