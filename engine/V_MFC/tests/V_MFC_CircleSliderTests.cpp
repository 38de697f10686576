// The round dial: positions picked with the pointer for each zero direction, the mirror and half-circle rules with
// the value text they show, its own key steps, what a resize resets, and where the knob is drawn.

#include "MfcTestSupport.h"

#include "V_MFC/V_MFC_CircleSlider.h"

#include <cmath>

using namespace MfcTest;

namespace
{
// Checks the round dial from outside, through window messages and its public members, in a real
// window on the screen. The fixture puts a fresh 300 by 300 dial in a frame for each test and
// hooks up a counting callback. PointAt turns an angle into a client point and Click sends a press
// and release there. These messages are sent, not posted, so position, value text and change count
// can be read as soon as Click returns, while anything settled in painting needs a forced paint
// first.
constexpr UINT IDC_DIAL = 3001;
// A dial of 300 by 300 pixels: centre (150, 150), ring radius 142.
constexpr int kDialSize = 300;
// Inside the ring of radius 142 yet far from the centre: rounding to whole pixels shifts the point
// by at most about 0.71 pixel, or 0.31 degrees at this distance, which stays within the half
// degree PointAt adds.
constexpr int kReach = 130;

// Global because the callback receives the slider alone, with no way back to the fixture. SetUp
// clears it, or counts would carry over from test to test.
int g_Changes = 0;
void CountChange(V_MFC_CircleSlider*)
{
    ++g_Changes;
}

// The client point at a clockwise angle (degrees) from straight up, half a degree on, so that the truncation to
// whole degrees lands on the angle itself.
CPoint PointAt(const V_MFC_CircleSlider& dial, double degrees)
{
    const double radians = (degrees + 0.5) * 3.14159265358979 / 180.0;
    // Client y grows downward, so the cosine is subtracted. For 90 degrees and a centre of (150,
    // 150) this gives (280, 151), the one pixel down coming from the added half degree.
    return CPoint(dial.m_Center.x + static_cast<int>(std::lround(std::sin(radians) * kReach)),
                  dial.m_Center.y - static_cast<int>(std::lround(std::cos(radians) * kReach)));
}

void Click(V_MFC_CircleSlider& dial, CPoint point)
{
    dial.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    dial.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

class CircleSliderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Start())
            GTEST_SKIP() << "no display";
        // A CFrameWnd deletes itself once its window is destroyed, so TearDown calls DestroyWindow
        // and no delete.
        m_Frame = new CFrameWnd;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Dial", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 440)));
        ASSERT_TRUE(m_Dial.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kDialSize, 10 + kDialSize), m_Frame,
                                  IDC_DIAL));
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
        g_Changes = 0;
        // Hooked up last, so that nothing reported while the dial is created and shown gets
        // counted.
        m_Dial.m_pfnOnChange = CountChange;
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then the frame is still null.
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    CFrameWnd* m_Frame = nullptr;
    V_MFC_CircleSlider m_Dial;
};
} // namespace

TEST_F(CircleSliderTest, StartsAsADialOfWholeDegreesInTheTopLeftSquare)
{
    EXPECT_EQ(m_Dial.GetRangeMin(), 0);
    EXPECT_EQ(m_Dial.GetRangeMax(), 359);
    EXPECT_EQ(m_Dial.GetLineSize(), 1);
    EXPECT_EQ(m_Dial.GetPageSize(), 10);
    EXPECT_EQ(m_Dial.m_Center, CPoint(150, 150));
    EXPECT_EQ(m_Dial.m_Radius, 142);
    EXPECT_EQ(m_Dial.m_ZeroDirection, V_MFC_CircleSlider::ZERO_TOP);
}

TEST_F(CircleSliderTest, PointerPicksThePositionForEachZeroDirectionAndRule)
{
    struct Case
    {
        const char* name;
        uint32_t zero;
        bool mirror, half;
        double degrees; // clockwise from straight up; negative: the centre itself
        int position;
        const char16_t* shown;
    };
    // Positions count clockwise from the zero direction: with zero on the left, straight up is a
    // quarter turn on, hence 90. Mirror folds what lies past 180, so 360 - 300 = 60, and shows the
    // double, 120. The half circle moves a point in the lower half to the nearer end, 135 to 90
    // and 200 to 270, and shows the left side as negative, 270 - 360 = -90.
    const Case cases[] = {
        {"centre, zero at the top", V_MFC_CircleSlider::ZERO_TOP, false, false, -1, 0, u"0\u00B0"},
        {"centre, zero on the left", V_MFC_CircleSlider::ZERO_LEFT, false, false, -1, 0, u"0\u00B0"},
        {"right, zero at the top", V_MFC_CircleSlider::ZERO_TOP, false, false, 90, 90, u"90\u00B0"},
        {"below, zero at the top", V_MFC_CircleSlider::ZERO_TOP, false, false, 180, 180, u"180\u00B0"},
        {"left, zero at the top", V_MFC_CircleSlider::ZERO_TOP, false, false, 270, 270, u"270\u00B0"},
        {"above, zero on the left", V_MFC_CircleSlider::ZERO_LEFT, false, false, 0, 90, u"90\u00B0"},
        {"left, zero at the bottom", V_MFC_CircleSlider::ZERO_BOTTOM, false, false, 270, 90, u"90\u00B0"},
        {"below, zero on the right", V_MFC_CircleSlider::ZERO_RIGHT, false, false, 180, 90, u"90\u00B0"},
        {"mirror 300", V_MFC_CircleSlider::ZERO_TOP, true, false, 300, 60, u"120\u00B0"},
        {"mirror 120", V_MFC_CircleSlider::ZERO_TOP, true, false, 120, 120, u"240\u00B0"},
        {"half circle 135", V_MFC_CircleSlider::ZERO_TOP, false, true, 135, 90, u"90\u00B0"},
        {"half circle 200", V_MFC_CircleSlider::ZERO_TOP, false, true, 200, 270, u"-90\u00B0"},
        {"half circle 300", V_MFC_CircleSlider::ZERO_TOP, false, true, 300, 300, u"-60\u00B0"},
        {"half circle 45", V_MFC_CircleSlider::ZERO_TOP, false, true, 45, 45, u"45\u00B0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Dial.m_ZeroDirection = c.zero;
        m_Dial.SetMirror(c.mirror);
        m_Dial.SetHalfCircle(c.half);
        // No case expects 17, so a click that leaves the position untouched cannot pass.
        m_Dial.SetPos(17);
        g_Changes = 0;
        Click(m_Dial, c.degrees < 0 ? m_Dial.m_Center : PointAt(m_Dial, c.degrees));
        EXPECT_EQ(m_Dial.GetPos(), c.position);
        EXPECT_EQ(m_Dial.GetValueText(), CString(c.shown));
        EXPECT_EQ(g_Changes, 2) << "press and release each tell the owner";
        EXPECT_FALSE(m_Dial.m_bDragging);
    }
}

TEST_F(CircleSliderTest, KeysStepByOneAndTenAndWrapAroundTheCircle)
{
    struct Case
    {
        const char* name;
        int from;
        UINT key;
        int to;
    };
    // Steps wrap modulo 360: 355 + 10 = 365 gives 5, and 5 - 10 = -5 gives 355. Home and End both
    // lead to 0, where the circle closes.
    const Case cases[] = {
        {"right at 359 wraps", 359, VK_RIGHT, 0}, {"down", 40, VK_DOWN, 41},
        {"left at 0 wraps", 0, VK_LEFT, 359},     {"up", 40, VK_UP, 39},
        {"page down", 10, VK_NEXT, 20},           {"page down past the end", 355, VK_NEXT, 5},
        {"page up at 5 wraps", 5, VK_PRIOR, 355}, {"home", 100, VK_HOME, 0},
        {"end", 100, VK_END, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Dial.SetPos(c.from);
        m_Dial.SendMessage(WM_KEYDOWN, c.key, 0);
        m_Dial.SendMessage(WM_KEYUP, c.key, 0);
        EXPECT_EQ(m_Dial.GetPos(), c.to);
    }
    EXPECT_EQ(g_Changes, 0) << "only the pointer tells the owner";
}

TEST_F(CircleSliderTest, MirrorFoldsAnOwnersPositionAtTheNextPaint)
{
    m_Dial.SetMirror(true);
    m_Dial.SetPos(300);
    // SetPos alone does not show the fold; painting does it, 360 - 300 = 60. UpdateWindow paints
    // only when part of the window is invalid, so Invalidate has to come first.
    m_Dial.Invalidate();
    m_Dial.UpdateWindow();
    Pump();
    EXPECT_EQ(m_Dial.GetPos(), 60);
    SaveScreen("circle-slider-mirror-60");
}

TEST_F(CircleSliderTest, AResizeResetsTheZeroDirectionButKeepsTheRules)
{
    m_Dial.m_ZeroDirection = V_MFC_CircleSlider::ZERO_LEFT;
    m_Dial.SetMirror(true);
    // The dial uses the square of the shorter side, 120, so the centre is 60 and the radius 60 - 8
    // = 52, with the same margin of 8 as 150 - 142.
    m_Dial.MoveWindow(10, 10, 200, 120);
    Pump();
    EXPECT_EQ(m_Dial.m_ZeroDirection, V_MFC_CircleSlider::ZERO_TOP);
    EXPECT_TRUE(m_Dial.m_bMirror);
    EXPECT_EQ(m_Dial.m_Center, CPoint(60, 60));
    EXPECT_EQ(m_Dial.m_Radius, 52);
}

TEST_F(CircleSliderTest, KnobAtNinetyWithZeroAtTheTopIsDrawnRightOfTheCentre)
{
    // Past the ring, where only the knob paints: the right edge of the knob at 90 and the same spot mirrored left.
    const CPoint knob = m_Dial.GetKnobPoint(90);
    CPoint right(knob.x + m_Dial.m_KnobRadius, knob.y);
    // Reflected about the vertical line through the centre, which has to happen in client
    // coordinates, before both points are converted for ScreenPixel.
    CPoint left(2 * m_Dial.m_Center.x - right.x, right.y);
    m_Dial.ClientToScreen(&right);
    m_Dial.ClientToScreen(&left);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);

    m_Dial.SetPos(90);
    m_Dial.Invalidate();
    m_Dial.UpdateWindow();
    Pump();
    SaveScreen("circle-slider-90");
    EXPECT_NE(ScreenPixel(right.x, right.y), face);
    EXPECT_EQ(ScreenPixel(left.x, left.y), face);
    EXPECT_GT(knob.x, m_Dial.m_Center.x + 100);
    EXPECT_EQ(knob.y, m_Dial.m_Center.y);
}

TEST_F(CircleSliderTest, ATrackbarTakenOverFromItsOwnerBecomesADial)
{
    CSliderCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(320, 10, 380, 70), m_Frame, IDC_DIAL + 1));
    plain.SetRange(0, 100);
    // Detach gives up the handle without destroying the window, so the destructor of plain leaves
    // it alone and the dial can attach to it.
    const HWND handle = plain.Detach();
    V_MFC_CircleSlider dial;
    ASSERT_TRUE(dial.SubclassWindow(handle));
    EXPECT_EQ(dial.GetRangeMax(), 359);
    EXPECT_EQ(dial.GetPageSize(), 10);
    EXPECT_EQ(dial.m_Center, CPoint(30, 30));
    // The dial is a local that ends before TearDown destroys the frame, so its window is destroyed
    // while the object still exists.
    dial.DestroyWindow();
}
