// The 3D view's frame draws the trap points of the current layer that are in view, each in its kind's colour and
// in the shape of its function mode, blue while hovered in the select sub-mode, and nothing with Show Traps off.

#include "RasterViewFixture.h"

#include "SampleLevelFiles.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "editor/markup/Editor_TrapManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class RasterViewTraps : public RasterViewFixture
{
};

// One channel full, the others dark: the flat colours the points are drawn in.
bool IsPure(DWORD pixel, DWORD colour)
{
    for (const uint32_t shift : {16u, 8u, 0u})
    {
        const uint32_t value = (pixel >> shift) & 0xFFu;
        const bool full = ((colour >> shift) & 0xFFu) != 0;
        if (full ? value < 0xE0u : value > 0x20u)
            return false;
    }
    return true;
}

template <typename Point>
Point* PlacePoint(CMedDoc& doc, Editor_Trap& trap, int32_t mode, float x, float y,
                  bool (Editor_TrapManager::*add)(Point*), void (Editor_Trap::*join)(Point*))
{
    Point* pPoint = V_NewObject<Point>(u"" __FILE__, __LINE__);
    pPoint->SetGUID(doc.TakeNextGUID());
    pPoint->SetFunctionMode(mode);
    pPoint->SetTerrainLayer(doc.m_CurrentTerrainLayer);
    const V_Vector position(x, y, doc.m_TerrainManager.GetHeight(doc.m_CurrentTerrainLayer, x, y));
    // An object point stands where its object does; this one has none to move.
    if (mode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
        pPoint->SetPositionFromObject(position);
    else
        pPoint->SetPosition(position);
    EXPECT_TRUE((doc.m_TrapManager.*add)(pPoint));
    (trap.*join)(pPoint);
    return pPoint;
}
} // namespace

TEST_F(RasterViewTraps, PointsOfEachModeShowTheirShapesInTheirKindsColours)
{
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    const std::u16string path = SampleLevelFiles::LevelPath(DataFolder().Path());
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    m_View.ApplyGameCameraSettings(&doc, false);

    // Where the game camera looks: a radius disarm point, a turned box trigger point, an oriented effect point and
    // an object effect point in a row.
    Editor_TrapManager& traps = doc.m_TrapManager;
    auto* pTrap = V_NewObject<Editor_Trap>(u"" __FILE__, __LINE__);
    pTrap->SetGUID(doc.TakeNextGUID());
    pTrap->SetTypeIndex(0);
    ASSERT_TRUE(traps.AddTrap(pTrap));
    auto* pLever = PlacePoint(doc, *pTrap, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 24.0f, 32.0f,
                              &Editor_TrapManager::AddDisarmPoint, &Editor_Trap::AddDisarmPoint);
    pLever->SetRadius(3.0f);
    auto* pPlate = PlacePoint(doc, *pTrap, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, 32.0f, 32.0f,
                              &Editor_TrapManager::AddTriggerPoint, &Editor_Trap::AddTriggerPoint);
    pPlate->SetWidth(8.0f);
    pPlate->SetLength(4.0f);
    pPlate->SetRotationAngles(0.0f, 0.0f, 30.0f);
    auto* pBlades = PlacePoint(doc, *pTrap, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION, 40.0f, 32.0f,
                               &Editor_TrapManager::AddEffectPoint, &Editor_Trap::AddEffectPoint);
    pBlades->SetRotationAngles(0.0f, 0.0f, -90.0f);
    PlacePoint(doc, *pTrap, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, 32.0f, 38.0f, &Editor_TrapManager::AddEffectPoint,
               &Editor_Trap::AddEffectPoint);

    const struct
    {
        const char* name;
        bool showTraps, hovered;
        bool green, yellow, red, blue;
    } cases[] = {
        {"editor-view-traps", true, false, true, true, true, false},
        {"editor-view-traps-hovered", true, true, false, true, true, true},
        {"editor-view-traps-hidden", false, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        doc.m_ShowTraps = c.showTraps;
        doc.m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
        pLever->SetHighlighted(c.hovered);
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        VorneTest::SaveFramePng(c.name, width, height, reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
        const auto count = [&frame](DWORD colour)
        { return std::count_if(frame.begin(), frame.end(), [colour](DWORD p) { return IsPure(p, colour); }); };
        const struct
        {
            const char* colour;
            DWORD value;
            bool expected;
        } colours[] = {{"green", 0x00FF00u, c.green},
                       {"yellow", 0xFFFF00u, c.yellow},
                       {"red", 0xFF0000u, c.red},
                       {"blue", 0x0000FFu, c.blue}};
        for (const auto& colour : colours)
        {
            if (colour.expected)
                EXPECT_GT(count(colour.value), 30) << colour.colour;
            else
                EXPECT_EQ(count(colour.value), 0) << colour.colour;
        }
    }
}
