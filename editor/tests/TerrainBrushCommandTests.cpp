#include "NewTerrainLevel.h"
#include "TerrainLayerBits.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "editor/shell/RasterView.h"
#include "editor/terrain/FlattenCmd.h"
#include "editor/terrain/PaintHeightCmd.h"
#include "editor/terrain/PaintSlopeCmd.h"
#include "editor/terrain/PaintTexturesCmd.h"
#include "editor/terrain/PaintVertColorCmd.h"
#include "editor/terrain/RoughenTerrainCmd.h"
#include "editor/terrain/SmoothTerrainCmd.h"
#include "editor/terrain/SmoothVertexColorCmd.h"
#include "editor/terrain/TerrainGrassCmd.h"
#include "game/GrassManager.h"
#include "mfc/app/CFrameWnd.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// The New level's bottom layer lies at this base height.
constexpr float kBottomBase = -30.0f;

// A cone of weight 1 at the centre falling to 0 one vertex past the square's edge.
float Cone(int32_t dx, int32_t dy, int32_t half)
{
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    return std::max(0.0f, 1.0f - d / static_cast<float>(half + 1));
}

// A level of two layers made by New, shown by a 3D view in the main frame; the bottom layer lies at kBottomBase.
class TerrainBrush : public NewTerrainLevel
{
protected:
    void MakeLevel()
    {
        MakeNewLevel(0, 0, kBottomBase);
        CMedDoc& doc = Doc();
        doc.m_pRasterView = &m_View;
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        // Still clouds: every frame is drawn alike.
        doc.m_ShowClouds = false;
        doc.m_CurrentBrush.m_ID = 7;
        doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = 9;
        doc.m_CurrentBrush.m_Rate = 0.8f;
        doc.m_CurrentBrush.BuildWeights();
    }

    void TearDown() override
    {
        if (m_Doc)
            m_Doc->m_pRasterView = nullptr;
        if (AfxGetApp() != nullptr)
            AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
        NewTerrainLevel::TearDown();
    }

    V_Terrain& Ground(uint32_t layer) { return *Doc().m_LevelSystem.GetTerrain(layer); }

    // The document's footprint: the vertices of the current layer in the square of side 2 × half + 1 round (x, y),
    // each with the weight the function gives its offset.
    void StampFootprint(int32_t x, int32_t y, int32_t half,
                        const std::function<float(int32_t, int32_t)>& weight = nullptr)
    {
        CMedDoc& doc = Doc();
        const V_Terrain& terrain = Ground(doc.m_CurrentTerrainLayer);
        const int32_t across = static_cast<int32_t>(terrain.GetNumVertsAcross());
        const int32_t deep = static_cast<int32_t>(terrain.GetNumVertsDeep());
        doc.m_NumBrushFootprint = 0;
        for (int32_t row = y - half; row <= y + half; ++row)
            for (int32_t column = x - half; column <= x + half; ++column)
            {
                if (column < 0 || row < 0 || column >= across || row >= deep)
                    continue;
                const float w = weight ? weight(column - x, row - y) : Cone(column - x, row - y, half);
                doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {
                    w, static_cast<uint32_t>(row * across + column), static_cast<uint32_t>(column),
                    static_cast<uint32_t>(row), 0};
            }
    }

    // One vertex of the current layer under the brush.
    void StampVertex(int32_t x, int32_t y, float weight = 1.0f)
    {
        StampFootprint(x, y, 0, [weight](int32_t, int32_t) { return weight; });
    }

    uint32_t Index(uint32_t layer, uint32_t x, uint32_t y) { return y * Ground(layer).GetNumVertsAcross() + x; }
    float Stored(uint32_t layer, uint32_t x, uint32_t y)
    {
        const V_Terrain& terrain = Ground(layer);
        return terrain.GetVertex(Index(layer, x, y))->m_Height;
    }
    // The stored heights of a rectangle row by row, folded as FNV-1a folds bytes, a word at a time; and how many lie
    // at a limit.
    std::pair<uint32_t, uint32_t> FoldStored(uint32_t layer, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        uint32_t fold = 2166136261u;
        uint32_t numAtLimit = 0;
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
            {
                fold = (fold ^ std::bit_cast<uint32_t>(Stored(layer, x, y))) * 16777619u;
                numAtLimit += std::fabs(Stored(layer, x, y)) == kTerrainHeightLimit;
            }
        return {fold, numAtLimit};
    }
    uint32_t Diffuse(uint32_t layer, uint32_t x, uint32_t y)
    {
        const V_Terrain& terrain = Ground(layer);
        return terrain.GetVertex(Index(layer, x, y))->m_DiffuseColor.GetPacked();
    }

    // Sets stored heights directly and brings the layer's planes, normals and buffers up to them.
    void SetStored(uint32_t layer, const std::function<float(uint32_t, uint32_t)>& height)
    {
        V_Terrain& terrain = Ground(layer);
        for (uint32_t y = 0; y < terrain.GetNumVertsDeep(); ++y)
            for (uint32_t x = 0; x < terrain.GetNumVertsAcross(); ++x)
                terrain.SetVertexHeight(Index(layer, x, y), height(x, y));
        terrain.RebuildSurface();
        Doc().m_TerrainManager.GetEditorTerrain(layer)->RebuildAllBuffers();
    }

    // A command made, initialised and executed as the view's handlers make one tick's step.
    template <typename Command, typename... Args> bool RunStep(bool continuing, Args&&... args)
    {
        Command* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, continuing);
    }

    CFrameWnd m_Frame;
    CRasterView m_View;
};

// One tool of the stroke table: how it makes a tick's step, and which of the document's tool settings its undo
// gives back.
struct StrokeTool
{
    const char* m_Name;
    std::function<UndoableCmd*(CMedDoc&, const V_Vector& strokeStart)> m_MakeStep;
    bool m_ChangesFrame;
    bool m_GivesBrushBack;
    bool m_GivesColorBack;
    bool m_GivesTextureBack;
};

template <typename Command> Command* NewStep()
{
    return V_NewObject<Command>(u"" __FILE__, __LINE__);
}

std::vector<StrokeTool> StrokeTools()
{
    return {
        {"raise",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<PaintHeightCmd>();
             pCmd->Init(&doc, true);
             return pCmd;
         },
         true, true, false, false},
        {"lower",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<PaintHeightCmd>();
             pCmd->Init(&doc, false);
             return pCmd;
         },
         true, true, false, false},
        {"smooth",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<SmoothTerrainCmd>();
             pCmd->Init(&doc, 20);
             return pCmd;
         },
         true, true, false, false},
        {"flatten",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<FlattenCmd>();
             pCmd->Init(&doc);
             pCmd->SetTargetHeight(3.5f);
             return pCmd;
         },
         true, false, false, false},
        {"roughen",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<RoughenTerrainCmd>();
             pCmd->Init(&doc, 0.5f);
             return pCmd;
         },
         true, true, false, false},
        {"slope",
         [](CMedDoc& doc, const V_Vector& start)
         {
             auto* pCmd = NewStep<PaintSlopeCmd>();
             pCmd->Init(&doc);
             pCmd->SetStartPoint(start);
             return pCmd;
         },
         true, true, false, false},
        {"paint vertex colour",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<PaintVertColorCmd>();
             pCmd->Init(&doc, false, false);
             return pCmd;
         },
         true, true, true, false},
        {"smooth vertex colour",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<SmoothVertexColorCmd>();
             pCmd->Init(&doc, 20);
             return pCmd;
         },
         true, true, false, false},
        {"paint textures",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<PaintTexturesCmd>();
             pCmd->Init(&doc);
             return pCmd;
         },
         true, false, false, true},
        {"paint grass",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<PaintGrassCmd>();
             pCmd->Init(&doc);
             return pCmd;
         },
         false, false, false, false},
        {"mow grass",
         [](CMedDoc& doc, const V_Vector&)
         {
             auto* pCmd = NewStep<MowGrassCmd>();
             pCmd->Init(&doc);
             return pCmd;
         },
         false, false, false, false},
    };
}
} // namespace

TEST_F(TerrainBrush, EveryToolsStrokeIsOneStepThatUndoesBitForBitEvenAfterALayerSwitchAndRedoesTheSame)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    // Ground with relief, colours, a second slot and grass on every other vertex, so every tool changes something.
    SetStored(kTop, [](uint32_t x, uint32_t y)
              { return 2.0f * std::sin(0.4f * static_cast<float>(x)) + 0.1f * static_cast<float>(y % 5); });
    V_Terrain& top = Ground(kTop);
    for (uint32_t y = 0; y < top.GetNumVertsDeep(); ++y)
        for (uint32_t x = 0; x < top.GetNumVertsAcross(); ++x)
        {
            top.SetDiffuseColor(Index(kTop, x, y), V_Color(0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | 0x40));
            const uint32_t flags = top.GetVertexAppFlagsAt(x, y);
            top.SetApplicationFlags(x, y, (x + y) % 2 == 0 ? flags | GRASS_VERTEX_FLAG : flags);
        }
    Top().RebuildAllBuffers();
    doc.m_PaintColor = 0x00143CC8; // red 200, green 60, blue 20
    doc.m_CurrentTexture = 1;
    doc.m_SlopeAngle = 0.3f;
    doc.m_SlopeDirection = 0.7f;

    constexpr uint32_t kTicks = 4;
    for (const StrokeTool& tool : StrokeTools())
    {
        SCOPED_TRACE(tool.m_Name);
        doc.m_CurrentTerrainLayer = kTop;
        doc.m_CurrentBrush.m_ID = 7;
        const std::vector<uint32_t> before = LayerBits(top);
        const std::vector<uint32_t> bottomBefore = LayerBits(Ground(kBottom));
        const std::vector<DWORD> frameBefore = DrawTerrainFrame((std::string("brush_before_") + tool.m_Name).c_str());
        const V_Vector strokeStart(20.0f, 24.0f, top.GetHeightAt(20.0f, 24.0f));

        // Off the terrain the step changes nothing and is not recorded.
        CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();
        doc.m_NumBrushFootprint = 0;
        EXPECT_FALSE(doc.ExecuteCommand(tool.m_MakeStep(doc, strokeStart), false));
        EXPECT_EQ(doc.GetCurrentHistoryNode(), pBefore);

        // The ticks of a stroke that overlap and move across the ground.
        UndoableCmd* pFirst = nullptr;
        for (uint32_t tick = 0; tick < kTicks; ++tick)
        {
            StampFootprint(20 + 3 * static_cast<int32_t>(tick), 24 + 2 * static_cast<int32_t>(tick), 4);
            UndoableCmd* pCmd = tool.m_MakeStep(doc, strokeStart);
            ASSERT_TRUE(doc.ExecuteCommand(pCmd, tick > 0));
            if (tick == 0)
                pFirst = pCmd;
        }
        ASSERT_EQ(doc.GetCurrentHistoryNode()->prev, pBefore);
        ASSERT_EQ(doc.GetCurrentHistoryNode()->element, pFirst);
        EXPECT_EQ(pFirst->m_ChildCmds.GetSize(), kTicks - 1);
        const std::vector<uint32_t> after = LayerBits(top);
        EXPECT_NE(after, before);
        const std::vector<DWORD> frameAfter = DrawTerrainFrame((std::string("brush_after_") + tool.m_Name).c_str());
        EXPECT_EQ(frameAfter != frameBefore, tool.m_ChangesFrame);

        // The user picks other settings and the other layer; undo still reverts the stroke's layer.
        const uint32_t strokeColor = doc.m_PaintColor;
        doc.m_CurrentBrush.m_ID = 99;
        doc.m_PaintColor = 0x00123456;
        doc.m_CurrentTexture = 3;
        doc.m_CurrentTerrainLayer = kBottom;
        doc.Undo();
        EXPECT_EQ(doc.GetCurrentHistoryNode(), pBefore);
        EXPECT_TRUE(LayerBits(top) == before);
        EXPECT_TRUE(LayerBits(Ground(kBottom)) == bottomBefore);
        EXPECT_EQ(doc.m_CurrentBrush.m_ID, tool.m_GivesBrushBack ? 7u : 99u);
        EXPECT_EQ(doc.m_PaintColor, tool.m_GivesColorBack ? strokeColor : 0x00123456u);
        EXPECT_EQ(doc.m_CurrentTexture, tool.m_GivesTextureBack ? 1 : 3);
        doc.m_CurrentTerrainLayer = kTop;
        EXPECT_TRUE(DrawTerrainFrame((std::string("brush_undone_") + tool.m_Name).c_str()) == frameBefore);

        doc.m_CurrentTerrainLayer = kBottom;
        doc.Redo();
        EXPECT_TRUE(LayerBits(top) == after);
        EXPECT_TRUE(LayerBits(Ground(kBottom)) == bottomBefore);
        doc.m_CurrentTerrainLayer = kTop;
        EXPECT_TRUE(DrawTerrainFrame((std::string("brush_redone_") + tool.m_Name).c_str()) == frameAfter);

        // Each tool starts from the same ground.
        doc.Undo();
        doc.m_PaintColor = strokeColor;
        doc.m_CurrentTexture = 1;
    }
}

TEST_F(TerrainBrush, StrokeStepsKeepTheFootprintTheyWereMadeWithWhetherItRepeatsOrNot)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    doc.m_CurrentTerrainLayer = kTop;
    const std::vector<uint32_t> before = LayerBits(Ground(kTop));
    // The cursor rests over one grid point for two ticks, then the brush changes one weight, then the footprint
    // loses its last entry.
    const std::function<void()> ticks[] = {
        [&] { StampFootprint(20, 24, 3); },
        [&] { StampFootprint(20, 24, 3); },
        [&] { doc.m_BrushFootprint[doc.m_NumBrushFootprint - 1].m_Weight = 0.25f; },
        [&] { --doc.m_NumBrushFootprint; },
        [&] { StampFootprint(20, 24, 3); },
    };
    std::vector<std::pair<const PaintHeightCmd*, std::vector<BrushFootprintEntry>>> steps;
    for (const auto& tick : ticks)
    {
        tick();
        auto* pCmd = V_NewObject<PaintHeightCmd>(u"" __FILE__, __LINE__);
        pCmd->Init(&doc, true);
        steps.emplace_back(pCmd, std::vector<BrushFootprintEntry>(doc.m_BrushFootprint,
                                                                  doc.m_BrushFootprint + doc.m_NumBrushFootprint));
        ASSERT_TRUE(doc.ExecuteCommand(pCmd, steps.size() > 1));
    }
    const auto footprintOf = [](const PaintHeightCmd& cmd)
    {
        std::vector<BrushFootprintEntry> entries;
        for (uint32_t i = 0; i < cmd.GetNumFootprintEntries(); ++i)
            entries.push_back(cmd.GetFootprintEntry(i));
        return entries;
    };
    const auto same = [](const std::vector<BrushFootprintEntry>& a, const std::vector<BrushFootprintEntry>& b)
    { return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(BrushFootprintEntry)) == 0; };
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_TRUE(same(footprintOf(*steps[i].first), steps[i].second)) << "step " << i;

    // The stroke undoes to the bit, and its redo lays the same ground again.
    const std::vector<uint32_t> after = LayerBits(Ground(kTop));
    doc.Undo();
    EXPECT_TRUE(LayerBits(Ground(kTop)) == before);
    doc.Redo();
    EXPECT_TRUE(LayerBits(Ground(kTop)) == after);
}

TEST_F(TerrainBrush, HeightToolsKeepEveryStoredHeightWithinSixtyOfTheBase)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    doc.m_CurrentTerrainLayer = kBottom;
    ASSERT_EQ(doc.m_TerrainManager.GetLayerBaseHeight(kBottom), kBottomBase);
    doc.m_CurrentBrush.m_Rate = 1.0f;

    // Round (10, 10) and (0, 10), on the grid's edge, the 3 x 3 vertices are numbered 1 to 9 from the lower left
    // and stand that high above the neighbours' base; the middle one stands at the centre height.
    const auto relief = [](float centre, float neighbourBase)
    {
        return [centre, neighbourBase](uint32_t x, uint32_t y)
        {
            for (uint32_t cx : {0u, 10u})
                if (x + 1 >= cx && x <= cx + 1 && y + 1 >= 10 && y <= 11)
                    return x == cx && y == 10
                               ? centre
                               : neighbourBase + static_cast<float>((y + 1 - 10) * 3 + (x + 1 - cx) + 1);
            return 0.0f;
        };
    };
    // The eight neighbours of (10, 10), and the five of (0, 10) that lie on the grid.
    const float interiorSum = 1 + 2 + 3 + 4 + 6 + 7 + 8 + 9;
    const float edgeInside = 2 + 3 + 6 + 8 + 9;
    struct Case
    {
        const char* m_Name;
        float m_Centre;
        float m_NeighbourBase;
        uint32_t m_X;
        std::function<bool()> m_Step;
        float m_Expected;
    };
    const std::vector<Case> cases = {
        {"raise stops at the upper limit", 59.5f, 0.0f, 10, [this] { return RunStep<PaintHeightCmd>(false, true); },
         60.0f},
        {"lower stops at the lower limit", -59.5f, 0.0f, 10, [this] { return RunStep<PaintHeightCmd>(false, false); },
         -60.0f},
        {"smooth at rate 1 is the neighbours' mean", 20.0f, 0.0f, 10,
         [this] { return RunStep<SmoothTerrainCmd>(false, 0); }, interiorSum / 8.0f},
        {"an edge vertex stands in for its missing neighbours", 20.0f, 0.0f, 0,
         [this] { return RunStep<SmoothTerrainCmd>(false, 0); }, (edgeInside + 3.0f * 20.0f) / 8.0f},
        {"smooth at rate 0 moves 8/108 of the way", 20.0f, 0.0f, 10,
         [this] { return RunStep<SmoothTerrainCmd>(false, 100); }, 20.0f + (interiorSum / 8.0f - 20.0f) * 8.0f / 108.0f},
        {"smooth stops at the upper limit", 20.0f, 75.0f, 10, [this] { return RunStep<SmoothTerrainCmd>(false, 0); },
         60.0f},
        {"flatten 70 above the base stores 60", 0.0f, 0.0f, 10,
         [this]
         {
             auto* pCmd = NewStep<FlattenCmd>();
             pCmd->Init(&Doc());
             pCmd->SetTargetHeight(kBottomBase + 70.0f);
             const bool done = Doc().ExecuteCommand(pCmd, false);
             EXPECT_EQ(pCmd->m_TargetHeight, kBottomBase + 60.0f);
             return done;
         },
         60.0f},
        {"roughen by nothing keeps a height", 12.0f, 0.0f, 10, [this] { return RunStep<RoughenTerrainCmd>(false, 0.0f); },
         12.0f},
        {"roughen pulls a height past the limit back", 70.0f, 0.0f, 10,
         [this] { return RunStep<RoughenTerrainCmd>(false, 0.0f); }, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SetStored(kBottom, relief(c.m_Centre, c.m_NeighbourBase));
        StampVertex(static_cast<int32_t>(c.m_X), 10);
        ASSERT_TRUE(c.m_Step());
        EXPECT_NEAR(Stored(kBottom, c.m_X, 10), c.m_Expected, 1e-4f);
        // No other vertex moves.
        EXPECT_EQ(Stored(kBottom, c.m_X + 1, 10), c.m_NeighbourBase + 6.0f);
    }

    // However often a stroke raises, no vertex leaves the limits in world units round the base.
    SetStored(kBottom, [](uint32_t, uint32_t) { return 0.0f; });
    for (uint32_t tick = 0; tick < 70; ++tick)
    {
        StampFootprint(30, 30, 3, [](int32_t, int32_t) { return 1.0f; });
        ASSERT_TRUE(RunStep<PaintHeightCmd>(tick > 0, true));
    }
    EXPECT_EQ(Stored(kBottom, 30, 30), 60.0f);
    EXPECT_EQ(Ground(kBottom).GetVertexHeight(Index(kBottom, 30, 30)), kBottomBase + 60.0f);
}

TEST_F(TerrainBrush, RoughenStepsOfAKnownSeedStoreTheHeightsTheyAlwaysHave)
{
    // Levels and undo records keep these heights: one draw per footprint vertex in footprint order, from the seed.
    MakeLevel();
    CMedDoc& doc = Doc();
    doc.m_CurrentTerrainLayer = kTop;
    // Heights up to the limit, so that some draws are held to it.
    SetStored(kTop, [](uint32_t x, uint32_t y)
              { return 59.75f - 2.5f * static_cast<float>((x * 3 + y * 7) % 11) + 0.125f * static_cast<float>(x); });
    StampFootprint(20, 24, 4);
    auto* pCmd = NewStep<RoughenTerrainCmd>();
    pCmd->Init(&doc, 0.5f);
    pCmd->m_Seed = 20261216;
    ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));

    struct Pin
    {
        uint32_t m_X, m_Y, m_Bits;
    };
    const Pin pins[] = {{16, 20, 0x426D4CA1u}, {20, 24, 0x42276AD0u}, {24, 28, 0x4251C277u}};
    for (const Pin& pin : pins)
        EXPECT_EQ(std::bit_cast<uint32_t>(Stored(kTop, pin.m_X, pin.m_Y)), pin.m_Bits) << pin.m_X << ", " << pin.m_Y;
    // All 81.
    EXPECT_EQ(FoldStored(kTop, 16, 20, 24, 28), std::make_pair(0x61C76EB9u, 11u));

    // A footprint of more vertices than the generator's state holds: rows that go on past a reload of its words and
    // past each batch the step takes of them.
    StampFootprint(30, 31, 13);
    pCmd = NewStep<RoughenTerrainCmd>();
    pCmd->Init(&doc, 1.5f);
    pCmd->m_Seed = 77;
    ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));
    EXPECT_EQ(FoldStored(kTop, 17, 18, 43, 44), std::make_pair(0x0A6CD9F6u, 117u));
}

TEST_F(TerrainBrush, SlopeStepsStoreTheHeightsTheyAlwaysHave)
{
    // Levels and undo records keep these heights: the plane worked out vertex by vertex in single precision.
    MakeLevel();
    CMedDoc& doc = Doc();
    struct Case
    {
        const char* m_Name;
        uint32_t m_Layer;
        float m_Angle, m_Direction;
        V_Vector m_Start;
        std::pair<uint32_t, uint32_t> m_Fold;
    };
    const Case cases[] = {
        {"gentle, across both axes", kTop, 0.3f, 0.7f, V_Vector(13.37f, 21.5f, 3.25f), {0x4F402A10u, 0u}},
        {"steep, on a layer off 0, to both limits", kBottom, 1.5f, -2.1f, V_Vector(19.9f, 25.3f, kBottomBase + 7.5f),
         {0xA977DE7Cu, 55u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        doc.m_CurrentTerrainLayer = static_cast<int32_t>(c.m_Layer);
        doc.m_SlopeAngle = c.m_Angle;
        doc.m_SlopeDirection = c.m_Direction;
        StampFootprint(20, 24, 6);
        auto* pCmd = NewStep<PaintSlopeCmd>();
        pCmd->Init(&doc);
        pCmd->SetStartPoint(c.m_Start);
        ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));
        EXPECT_EQ(FoldStored(c.m_Layer, 14, 18, 26, 30), c.m_Fold);
    }
}

TEST_F(TerrainBrush, SmoothingStepsGiveWhatAWalkInFootprintOrderGivesToTheBit)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    doc.m_CurrentTerrainLayer = kTop;
    V_Terrain& top = Ground(kTop);
    const uint32_t across = top.GetNumVertsAcross(), deep = top.GetNumVertsDeep();
    SetStored(kTop,
              [](uint32_t x, uint32_t y)
              {
                  return 7.0f * std::sin(0.9f * static_cast<float>(x) + 0.3f * static_cast<float>(y)) +
                         0.37f * static_cast<float>((x * 7 + y * 13) % 11);
              });
    for (uint32_t y = 0; y < deep; ++y)
        for (uint32_t x = 0; x < across; ++x)
            top.SetDiffuseColor(Index(kTop, x, y), V_Color(0x80000000u | ((x * 37 + y * 11) % 256) << 16 |
                                                           ((x * 5 + y * 53) % 256) << 8 | ((x * y + 3 * x) % 256)));
    Top().RebuildAllBuffers();

    // Each vertex reads the neighbours the step has already changed: a footprint of rows that start and end at
    // different columns, more consecutive rows than a step takes at once, a row split in two, a skipped row, and
    // vertices on the grid's edges and next to them.
    std::vector<BrushFootprintEntry> footprint;
    const auto add = [&](uint32_t x, uint32_t y) { footprint.push_back({0.5f, y * across + x, x, y, 0}); };
    for (uint32_t y = 1; y <= 20; ++y)
    {
        const uint32_t half = 6 - (y > 10 ? y - 10 : 10 - y) / 2;
        for (uint32_t x = 20 - half - y % 3; x <= 20 + half; ++x)
            add(x, y);
    }
    for (uint32_t x : {10u, 11u, 12u, 13u, 17u, 18u, 19u})
        add(x, 21);
    for (uint32_t x = 9; x <= 15; ++x)
        add(x, 23);
    for (uint32_t x = across - 6; x <= across - 2; ++x)
        add(x, 25);
    for (uint32_t y = 0; y <= 2; ++y)
        for (uint32_t x = 0; x <= 3; ++x)
            add(x, y);
    for (uint32_t x = across - 4; x < across; ++x)
        add(x, deep - 1);

    // The walk: each vertex in footprint order, a neighbour off the grid standing for the vertex itself.
    const auto walk = [&](auto& values, float centreWeight, auto mean)
    {
        for (const BrushFootprintEntry& entry : footprint)
        {
            std::vector<std::pair<uint32_t, float>> taps;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int64_t x = static_cast<int64_t>(entry.m_Column) + dx;
                    const int64_t y = static_cast<int64_t>(entry.m_Row) + dy;
                    const bool inside = x >= 0 && y >= 0 && x < across && y < deep;
                    taps.emplace_back(inside ? static_cast<uint32_t>(y * across + x) : entry.m_VertexIndex,
                                      dx == 0 && dy == 0 ? centreWeight : 1.0f);
                }
            values[entry.m_VertexIndex] = mean(values, taps, centreWeight + 8.0f);
        }
    };
    for (int32_t centreWeight : {0, 20})
    {
        SCOPED_TRACE(centreWeight);
        const float weight = static_cast<float>(centreWeight);
        std::vector<float> heights(across * deep);
        std::vector<uint32_t> colors(across * deep);
        for (uint32_t i = 0; i < across * deep; ++i)
        {
            heights[i] = top.GetVertex(i)->m_Height;
            colors[i] = top.GetVertex(i)->m_DiffuseColor.GetPacked();
        }
        walk(heights, weight,
             [](const std::vector<float>& values, const auto& taps, float total)
             {
                 float sum = 0.0f;
                 for (const auto& [index, tapWeight] : taps)
                     sum += tapWeight * values[index];
                 return std::clamp(sum / total, -60.0f, 60.0f);
             });
        walk(colors, weight,
             [](const std::vector<uint32_t>& values, const auto& taps, float total)
             {
                 float red = 0.0f, green = 0.0f, blue = 0.0f;
                 for (const auto& [index, tapWeight] : taps)
                 {
                     const V_Color color(values[index]);
                     red += tapWeight * color.GetRedFloat();
                     green += tapWeight * color.GetGreenFloat();
                     blue += tapWeight * color.GetBlueFloat();
                 }
                 return V_Color(std::clamp(red / total, 0.0f, 1.0f), std::clamp(green / total, 0.0f, 1.0f),
                                std::clamp(blue / total, 0.0f, 1.0f), 1.0f)
                     .GetPacked();
             });

        const std::vector<uint32_t> before = LayerBits(top);
        std::copy(footprint.begin(), footprint.end(), doc.m_BrushFootprint);
        doc.m_NumBrushFootprint = static_cast<uint32_t>(footprint.size());
        ASSERT_TRUE(RunStep<SmoothTerrainCmd>(false, centreWeight));
        ASSERT_TRUE(RunStep<SmoothVertexColorCmd>(false, centreWeight));
        uint32_t heightsOff = 0, colorsOff = 0;
        for (uint32_t i = 0; i < across * deep; ++i)
        {
            heightsOff += std::bit_cast<uint32_t>(top.GetVertex(i)->m_Height) != std::bit_cast<uint32_t>(heights[i]);
            colorsOff += top.GetVertex(i)->m_DiffuseColor.GetPacked() != colors[i];
        }
        EXPECT_EQ(heightsOff, 0u);
        EXPECT_EQ(colorsOff, 0u);
        doc.Undo();
        doc.Undo();
        EXPECT_TRUE(LayerBits(top) == before);
    }
}

TEST_F(TerrainBrush, PaintedColoursBlendByWeightAndRateAndUndoGivesTheStrokesColourBack)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    V_Terrain& top = Ground(kTop);
    const uint32_t target = 0xFF326496u; // the paint colour below as a vertex colour: red 0x32, green 0x64, blue 0x96
    struct Case
    {
        const char* m_Name;
        uint32_t m_Start;
        float m_Weight;
        float m_Rate;
        bool m_White;
        bool m_ClearAlpha;
        uint32_t m_Expected;
    };
    const std::vector<Case> cases = {
        {"full weight and rate reach the colour", 0xFF000000u, 1.0f, 1.0f, false, false, target},
        {"half weight at half rate goes a quarter of the way", 0x00000000u, 0.5f, 0.5f, false, false, 0x3F0C1925u},
        {"Alt clears the alpha", 0xFF808080u, 1.0f, 1.0f, false, true, target & 0x00FFFFFFu},
        {"Ctrl paints white", 0xFF000000u, 1.0f, 1.0f, true, false, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        doc.m_PaintColor = 0x00966432;
        doc.m_CurrentBrush.m_Rate = c.m_Rate;
        top.SetDiffuseColor(Index(kTop, 12, 12), V_Color(c.m_Start));
        StampVertex(12, 12, c.m_Weight);
        ASSERT_TRUE(RunStep<PaintVertColorCmd>(false, c.m_White, c.m_ClearAlpha));
        const uint32_t painted = Diffuse(kTop, 12, 12);
        for (uint32_t shift : {0u, 8u, 16u, 24u})
            EXPECT_NEAR(static_cast<int>((painted >> shift) & 0xFF), static_cast<int>((c.m_Expected >> shift) & 0xFF),
                        c.m_Weight == 1.0f ? 0 : 1)
                << shift;
    }
    // The white stroke was the last: undoing it makes white the paint colour.
    doc.m_PaintColor = 0x00966432;
    doc.Undo();
    EXPECT_EQ(doc.m_PaintColor, PaintVertColorCmd::kWhite);
    EXPECT_EQ(Diffuse(kTop, 12, 12), 0xFF000000u);

    // Smoothing a vertex among black neighbours with no weight on its own colour makes it black and opaque.
    for (uint32_t y = 29; y <= 31; ++y)
        for (uint32_t x = 29; x <= 31; ++x)
            top.SetDiffuseColor(Index(kTop, x, y), V_Color(x == 30 && y == 30 ? 0x20FFFFFFu : 0x00000000u));
    StampVertex(30, 30);
    ASSERT_TRUE(RunStep<SmoothVertexColorCmd>(false, 0));
    EXPECT_EQ(Diffuse(kTop, 30, 30), 0xFF000000u);
    doc.Undo();
    EXPECT_EQ(Diffuse(kTop, 30, 30), 0x20FFFFFFu);
}

TEST_F(TerrainBrush, ATileIsLaidFromTheSlotsOfItsCornersLowerOrderFirst)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    Editor_Terrain& editorTerrain = Top();
    V_Terrain& top = Ground(kTop);
    TerrainSet& set = *editorTerrain.GetTerrainSet();
    const uint32_t k = top.GetNumTilesAcrossPerComposition();
    ASSERT_EQ(k, 2u);
    struct Case
    {
        const char* m_Name;
        uint8_t m_Corners[4]; // (x, y), (x + k, y), (x, y + k), (x + k, y + k)
        uint32_t m_Order1;
        uint32_t m_Order2;
        std::vector<std::pair<uint8_t, uint32_t>> m_Layers; // slot and corner mask, in drawing order
    };
    const std::vector<Case> cases = {
        {"four equal corners give one layer over the whole tile", {2, 2, 2, 2}, 5, 3, {{2, 15}}},
        {"the slot of lower order is laid first", {1, 2, 1, 2}, 5, 3, {{2, 15}, {1, 2 | 8}}},
        {"of equal orders the larger slot is laid first", {1, 2, 1, 2}, 4, 4, {{2, 15}, {1, 2 | 8}}},
        {"the other order the other way round", {1, 2, 1, 2}, 3, 5, {{1, 15}, {2, 1 | 4}}},
    };
    const uint32_t x = 20, y = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        set.m_Tiles[1].m_Amount = c.m_Order1;
        set.m_Tiles[2].m_Amount = c.m_Order2;
        top.SetComposition(x, y, c.m_Corners[0]);
        top.SetComposition(x + k, y, c.m_Corners[1]);
        top.SetComposition(x, y + k, c.m_Corners[2]);
        top.SetComposition(x + k, y + k, c.m_Corners[3]);
        ASSERT_TRUE(CRasterView::RecomposeTextureCell(&doc, kTop, x, y));
        EXPECT_EQ(top.GetLeafNodeAt(x, y)->m_NumPassesToDraw, c.m_Layers.size());
        for (uint32_t i = 0; i < c.m_Layers.size(); ++i)
        {
            const auto [slot, mask] = c.m_Layers[i];
            float u = 0.0f, v = 0.0f, expectedU = 0.0f, expectedV = 0.0f;
            top.GetTextureOffsets(i, x, y, u, v);
            editorTerrain.GetBaseTextureCoords(slot, x, y, expectedU, expectedV);
            EXPECT_EQ(u, expectedU) << i;
            EXPECT_EQ(v, expectedV) << i;
            // The alpha cell's column is the mask's; its row is a variant drawn at random.
            top.GetTextureOffsets(i + 4, x, y, u, v);
            editorTerrain.GetAlphaTextureCoords(slot, mask, 0, expectedU, expectedV);
            EXPECT_EQ(u, expectedU) << i;
        }
    }

    // The tiles round a painted vertex, each named by its lower-left corner: none past the grid's edges.
    const uint32_t w = top.GetNumVertsAcross();
    const auto cellsOf = [&](uint32_t vx, uint32_t vy)
    {
        V_CopyList<TextureCellRecord> records;
        records.Init(4, 4);
        records.AddTail({vy * w + vx, 0});
        V_CopyList<uint32_t> cells;
        cells.Init(4, 4);
        EXPECT_TRUE(CRasterView::CollectTextureCells(&doc, kTop, records, cells));
        std::vector<std::pair<uint32_t, uint32_t>> corners;
        for (auto* node = cells.GetHeadNode(); node; node = node->next)
            corners.emplace_back(node->element % w, node->element / w);
        return corners;
    };
    using Corners = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(cellsOf(64, 10), (Corners{{62, 10}, {62, 8}}));
    EXPECT_EQ(cellsOf(0, 10), (Corners{{0, 10}, {0, 8}}));
    EXPECT_EQ(cellsOf(10, 10), (Corners{{10, 10}, {8, 10}, {10, 8}, {8, 8}}));
    EXPECT_EQ(cellsOf(10, 64), (Corners{{10, 62}, {8, 62}}));
}

TEST_F(TerrainBrush, TexturePaintingAtTheGridsEdgeUndoesEveryCellAndOffTheTextureGridPaintsNothing)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    V_Terrain& top = Ground(kTop);
    const std::vector<uint32_t> before = LayerBits(top);
    // The last vertex column and row have cells of their own.
    doc.m_CurrentTexture = 1;
    StampFootprint(64, 30, 3);
    ASSERT_TRUE(RunStep<PaintTexturesCmd>(false));
    auto* pEdgeStep = static_cast<PaintTexturesCmd*>(doc.GetCurrentHistoryNode()->element);
    // Columns 62 and 64 of rows 28, 30 and 32 are on the texture grid.
    EXPECT_EQ(pEdgeStep->m_Records.GetSize(), 6u);
    EXPECT_EQ(top.GetCompositionChannel().GetCompositionAtTile(62, 30), 1);
    EXPECT_EQ(top.GetCompositionChannel().GetCompositionAtTile(64, 30), 1);
    const std::vector<uint32_t> painted = LayerBits(top);
    doc.Undo();
    EXPECT_TRUE(LayerBits(top) == before);
    // A redo records each cell once again, in place of the first run's records.
    doc.Redo();
    EXPECT_EQ(pEdgeStep->m_Records.GetSize(), 6u);
    EXPECT_TRUE(LayerBits(top) == painted);
    doc.Undo();
    // A footprint with no vertex on the texture grid paints nothing and is still a step.
    StampVertex(31, 31);
    ASSERT_TRUE(RunStep<PaintTexturesCmd>(false));
    auto* pCmd = static_cast<PaintTexturesCmd*>(doc.GetCurrentHistoryNode()->element);
    EXPECT_TRUE(pCmd->m_Records.IsEmpty());
    EXPECT_TRUE(LayerBits(top) == before);
}

TEST_F(TerrainBrush, GrassPaintedAndMownInOneStrokeUndoesInReverseAndKeepsTheLakeBits)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    V_Terrain& top = Ground(kTop);
    // Lake 5's edge with the translucency byte, grass on every third vertex; the lake's water lies under the ground.
    Editor_Water* pLake = doc.m_WaterManager.CreateLakeWithID(5);
    ASSERT_NE(pLake, nullptr);
    pLake->SetTerrainLayer(kTop);
    pLake->m_WaterLevel = -10.0f;
    for (uint32_t y = 0; y < top.GetNumVertsDeep(); ++y)
        for (uint32_t x = 0; x < top.GetNumVertsAcross(); ++x)
            top.SetApplicationFlags(x, y, (5u << 16) | (127u << 8) | ((x + y) % 3 == 0 ? GRASS_VERTEX_FLAG : 0) | 1u);
    const std::vector<uint32_t> before = LayerBits(top);

    StampFootprint(20, 20, 3);
    ASSERT_TRUE(RunStep<PaintGrassCmd>(false));
    StampFootprint(22, 20, 2);
    ASSERT_TRUE(RunStep<MowGrassCmd>(true));
    for (uint32_t y = 17; y <= 23; ++y)
        for (uint32_t x = 17; x <= 24; ++x)
        {
            const uint32_t flags = top.GetVertexAppFlagsAt(x, y);
            const bool mown = x >= 20 && x <= 24 && y >= 18 && y <= 22;
            const bool painted = x <= 23;
            const bool grass = mown ? false : painted ? true : (x + y) % 3 == 0;
            EXPECT_EQ((flags & GRASS_VERTEX_FLAG) != 0, grass) << x << ", " << y;
            EXPECT_EQ(flags & ~GRASS_VERTEX_FLAG, (5u << 16) | (127u << 8) | 1u) << x << ", " << y;
        }
    doc.Undo();
    EXPECT_TRUE(LayerBits(top) == before);
}

TEST_F(TerrainBrush, ASlopeStrokeLaysOnePlaneThroughItsStartWithTheAngleItWasMadeWith)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    doc.m_SlopeAngle = 0.5f;
    doc.m_SlopeDirection = 0.0f;
    const V_Vector start(20.0f, 30.0f, 10.0f);
    const auto slopeStep = [&](bool continuing)
    {
        auto* pCmd = NewStep<PaintSlopeCmd>();
        pCmd->Init(&doc);
        pCmd->SetStartPoint(start);
        return doc.ExecuteCommand(pCmd, continuing);
    };
    StampFootprint(22, 30, 2);
    ASSERT_TRUE(slopeStep(false));
    EXPECT_NEAR(Stored(kTop, 24, 30), 12.185f, 1e-3f);
    EXPECT_FLOAT_EQ(Stored(kTop, 24, 30), 10.0f + 4.0f * std::tan(0.5f));
    // A later tick elsewhere lies on the first tick's plane: level across the direction, rising along it.
    StampFootprint(34, 38, 3);
    ASSERT_TRUE(slopeStep(true));
    for (uint32_t y = 35; y <= 41; ++y)
        for (uint32_t x = 31; x <= 37; ++x)
            EXPECT_FLOAT_EQ(Stored(kTop, x, y), 10.0f + (static_cast<float>(x) - 20.0f) * std::tan(0.5f))
                << x << ", " << y;
    const std::vector<uint32_t> after = LayerBits(Ground(kTop));

    // Another angle chosen since: the redo lays the plane the stroke was made with.
    doc.m_SlopeAngle = 0.1f;
    doc.Undo();
    EXPECT_EQ(Stored(kTop, 24, 30), 0.0f);
    doc.Redo();
    EXPECT_TRUE(LayerBits(Ground(kTop)) == after);

    // Level at angle 0, through the start point; upright at a right angle, which is refused.
    doc.m_SlopeAngle = 0.0f;
    StampFootprint(50, 50, 2);
    ASSERT_TRUE(slopeStep(false));
    EXPECT_EQ(Stored(kTop, 52, 48), 10.0f);
    CMedDoc::HistoryNode* pStep = doc.GetCurrentHistoryNode();
    for (float angle : {1.5707964f, -1.5707964f, 2.0f})
    {
        doc.m_SlopeAngle = angle;
        StampFootprint(10, 50, 2);
        EXPECT_FALSE(slopeStep(false)) << angle;
        EXPECT_EQ(doc.GetCurrentHistoryNode(), pStep);
        EXPECT_EQ(Stored(kTop, 10, 50), 0.0f);
    }

    // However steep, on a layer whose base is not 0, within 60 of the base.
    doc.m_CurrentTerrainLayer = kBottom;
    doc.m_SlopeAngle = 1.5f;
    StampFootprint(30, 30, 12);
    auto* pCmd = NewStep<PaintSlopeCmd>();
    pCmd->Init(&doc);
    pCmd->SetStartPoint(V_Vector(30.0f, 30.0f, kBottomBase));
    ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));
    EXPECT_EQ(Stored(kBottom, 18, 30), -60.0f);
    EXPECT_EQ(Stored(kBottom, 42, 30), 60.0f);
    EXPECT_EQ(Stored(kBottom, 30, 30), 0.0f);
}

TEST_F(TerrainBrush, PaintingASlotOnAPatchOfTheLevelChangesThosePixelsOnly)
{
    MakeLevel();
    CMedDoc& doc = Doc();
    // Straight down on the middle of the map, so that ground positions lie on the frame as on a map.
    const V_Vector eye(32.0f, 32.0f, 70.0f);
    const V_Vector down(0.0f, 0.0f, -1.0f);
    const V_Vector north(0.0f, 1.0f, 0.0f);
    const std::vector<DWORD> before = DrawTerrainFrame("brush_texture_patch_before", eye, down, north);
    doc.m_CurrentTexture = 1;
    StampFootprint(24, 36, 4);
    ASSERT_TRUE(RunStep<PaintTexturesCmd>(false));
    const std::vector<DWORD> after = DrawTerrainFrame("brush_texture_patch_after", eye, down, north);

    // Where a ground point lies on the frame.
    V_Matrix viewProjection;
    viewProjection.Multiply(V_Rasterizer::GetViewMatrix(), V_Rasterizer::GetProjectionMatrix());
    const auto toPixel = [&](float x, float y)
    {
        const V_Matrix& m = viewProjection;
        const float cx = x * m.m[0] + y * m.m[4] + m.m[12];
        const float cy = x * m.m[1] + y * m.m[5] + m.m[13];
        const float cw = x * m.m[3] + y * m.m[7] + m.m[15];
        return std::pair<float, float>((cx / cw + 1.0f) * 0.5f * static_cast<float>(m_Width),
                                       (1.0f - cy / cw) * 0.5f * static_cast<float>(m_Height));
    };
    // The pixel rectangle a ground rectangle covers, whichever way the view turns it.
    struct PixelRect
    {
        float left, top, right, bottom;
    };
    const auto toRect = [&](float x0, float y0, float x1, float y1)
    {
        const auto [ax, ay] = toPixel(x0, y0);
        const auto [bx, by] = toPixel(x1, y1);
        return PixelRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    };
    // Painted vertices lie in 20 ... 28 x 32 ... 40; the tiles laid again reach one cell of 2 further.
    const PixelRect reach = toRect(18.0f, 30.0f, 30.0f, 42.0f);
    const PixelRect painted = toRect(21.0f, 33.0f, 27.0f, 39.0f);
    size_t changedOutside = 0, changedCore = 0, core = 0;
    for (UINT py = 0; py < m_Height; ++py)
        for (UINT px = 0; px < m_Width; ++px)
        {
            const size_t i = static_cast<size_t>(py) * m_Width + px;
            const float fx = static_cast<float>(px), fy = static_cast<float>(py);
            const bool changed = (before[i] & 0xFFFFFFu) != (after[i] & 0xFFFFFFu);
            if (fx < reach.left - 1.0f || fx > reach.right + 1.0f || fy < reach.top - 1.0f ||
                fy > reach.bottom + 1.0f)
                changedOutside += changed ? 1 : 0;
            if (fx >= painted.left && fx <= painted.right && fy >= painted.top && fy <= painted.bottom)
            {
                ++core;
                changedCore += changed ? 1 : 0;
            }
        }
    EXPECT_EQ(changedOutside, 0u);
    ASSERT_GT(core, 100u);
    EXPECT_GT(static_cast<double>(changedCore) / static_cast<double>(core), 0.95);
}
