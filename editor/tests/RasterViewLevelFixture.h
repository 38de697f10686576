#pragma once
// A new level shown by the 3D view without a display: made as New makes it, looked at from a point the test gives,
// driven by scripted samples of the mouse and keys as the input polling reads them each tick, and drawn into PNGs.

#include "LevelDocumentFixture.h"
#include "RasterViewFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_Terrain.h"

#include <vector>

namespace MedTest
{
inline constexpr int32_t kViewCentreX = 160;
inline constexpr int32_t kViewCentreY = 120;

// The modifier and axis keys held on a scripted tick.
struct InputKeys
{
    bool shift = false;
    bool ctrl = false;
    bool z = false;
    bool alt = false;
};

class RasterViewLevelFixture : public RasterViewFixture
{
protected:
    // A new 64 x 64 level shown by the view, looked at from the south of (32, 32) with the target on the ground.
    void StartLevel()
    {
        StartEngine();
        AnswerTopLayerOnly(m_NewLevel, 0);
        Doc().SetNewLevelSource(&m_NewLevel);
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().m_LevelSystem.DoesTerrainExist());
        Doc().m_ShowClouds = false;
        LookAt(V_Vector(32.0f, 12.0f, 30.0f), V_Vector(32.0f, 32.0f, 0.0f));
    }

    // The same level in an edit mode's sub-mode, with room in the history for every step a test makes.
    void StartLevelInMode(EditMode mode, uint32_t subMode)
    {
        StartLevel();
        Doc().m_EditMode = mode;
        Doc().m_MaxHistorySize = 1000;
        Doc().m_PlaceSelectMode = subMode;
    }

    void LookAt(const V_Vector& eye, const V_Vector& target)
    {
        m_View.m_ViewCamera.SetLookAt(eye, target, V_Vector(0.0f, 0.0f, 1.0f));
        m_View.SetViewMatrixFromCamera();
        m_View.OnCameraMoved(&Doc());
    }

    V_Vector Eye() const
    {
        V_Vector eye, target, up;
        m_View.m_ViewCamera.GetLookAt(eye, target, up);
        return eye;
    }
    V_Vector Target() const
    {
        V_Vector eye, target, up;
        m_View.m_ViewCamera.GetLookAt(eye, target, up);
        return target;
    }

    static RV_InputSample Sample(bool left, int32_t x = kViewCentreX, int32_t y = kViewCentreY, bool right = false)
    {
        RV_InputSample sample;
        sample.m_LeftButton = left;
        sample.m_RightButton = right;
        sample.m_ViewTakesInput = true;
        sample.m_CursorX = x;
        sample.m_CursorY = y;
        sample.m_ClientRight = static_cast<int32_t>(kViewWidth);
        sample.m_ClientBottom = static_cast<int32_t>(kViewHeight);
        return sample;
    }

    // A frame as the frame loop draws it: the items in view are listed for the picks.
    void Frame()
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
    }

    // A band pressed over empty ground at (60, 60) that stays within 5 pixels is still a click; one that goes
    // further is a band. The flag is the mode's "still a click" flag in the view, the box the mode's band.
    void ExpectShortBandsAreClicks(uint32_t box, const bool& stillAClick)
    {
        const struct
        {
            int32_t dx, dy;
            bool click;
        } cases[] = {{5, 5, true}, {6, 0, false}, {0, -6, false}, {-5, 3, true}};
        const CPoint empty(60, 60);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
            const CPoint end(empty.x + c.dx, empty.y + c.dy);
            Tick(CPoint(empty.x + 1, empty.y), false);
            Tick(empty, false);
            Tick(empty, true);
            ASSERT_TRUE(m_View.m_IsBoxSelecting[box]);
            Tick(end, true);
            EXPECT_EQ(stillAClick, c.click);
            Tick(end, false);
            Tick(CPoint(end.x + 1, end.y), false);
            EXPECT_FALSE(m_View.m_IsBoxSelecting[box]);
        }
    }

    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }

    static CPoint ScreenOf(const V_Vector& point)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        return CPoint(x, y);
    }

    // One polled tick with the cursor at the point, the left button and the keys as given.
    void Tick(const CPoint& at, bool left, const InputKeys& keys = {})
    {
        RV_InputSample sample = Sample(left, at.x, at.y);
        sample.m_Shift = keys.shift;
        sample.m_Ctrl = keys.ctrl;
        sample.m_KeyZ = keys.z;
        sample.m_Alt = keys.alt;
        m_View.PollInput(sample);
    }

    // The cursor onto the point, then a press and a release there.
    void Click(const V_Vector& at, const InputKeys& keys = {})
    {
        const CPoint point = ScreenOf(at);
        Tick(CPoint(point.x + 1, point.y), false, keys);
        Tick(point, false, keys);
        Tick(point, true, keys);
        Tick(point, false, keys);
    }

    // One frame of the view as the frame loop draws it, saved as a PNG under the name.
    std::vector<DWORD> DrawFrame(const char* pngName)
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        UINT width = 0;
        UINT height = 0;
        std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        EXPECT_EQ(width, kViewWidth);
        EXPECT_EQ(height, kViewHeight);
        VorneTest::SaveFramePng(pngName, width, height, reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
        return frame;
    }

    ScriptedNewLevel m_NewLevel;
};
} // namespace MedTest
