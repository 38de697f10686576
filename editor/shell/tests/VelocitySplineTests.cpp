// The velocity curve control: which press takes, adds or removes a point, the fixed ends, the drag that holds the
// mouse and keeps the height within the control, the ticks of a path's length and time, and the drawn control.

#include "MfcTestSupport.h"

#include "editor/shell/VelocitySplineCtrl.h"

#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
constexpr UINT IDC_VELOCITY = 1423;
// The size fixes the scale of every expected value below: x is column / 200 and height is 1 - row
// / 100, so a press at (116, 20) means x 0.58 and height 0.8.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Each test gets a visible control in a real frame. A test loads points straight into the
// control's spline, sends mouse messages to its window, and reads the spline and the drag members
// back.
class VelocitySplineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        // No delete matches this new: a CFrameWnd deletes itself once its window is destroyed,
        // which TearDown brings about.
        m_Frame = new CFrameWnd;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Velocity", WS_OVERLAPPEDWINDOW, CRect(40, 40, 340, 260)));
        // SS_BLACKFRAME draws its frame inside the client area, so the client stays 200 by 100; a
        // border style would shrink it and shift the scale.
        ASSERT_TRUE(m_Control.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BLACKFRAME,
                                     CRect(20, 20, 20 + kWidth, 20 + kHeight), m_Frame, IDC_VELOCITY));
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
        CRect client;
        m_Control.GetClientRect(&client);
        // Checked here because a client of another size would make the expected points and ticks
        // wrong without saying why.
        ASSERT_EQ(client.Width(), kWidth);
        ASSERT_EQ(client.Height(), kHeight);
    }

    void TearDown() override
    {
        // TearDown also runs after SetUp stopped early, when there may be no frame yet. Destroying
        // the frame destroys the child window too, before m_Control's destructor runs.
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    // The curve's points as (x, y) pairs.
    void SetCurve(std::vector<std::pair<float, float>> points)
    {
        // The case table loads many curves into one control, so the points of the case before must
        // go first.
        m_Control.m_VelocitySpline.Reset();
        for (const auto& [x, y] : points)
            m_Control.m_VelocitySpline.AddControlPoint(V_Vector(x, y, 0.0f));
        m_Control.m_VelocitySpline.ComputeTangents(true);
    }

    // Reads the points in the spline's own order, so a comparison also catches a point inserted at
    // the wrong place.
    std::vector<std::pair<float, float>> Curve()
    {
        std::vector<std::pair<float, float>> points;
        V_VectorSpline& spline = m_Control.m_VelocitySpline;
        for (uint32_t i = 0; i < spline.GetNumControlPoints(); ++i)
        {
            const V_Vector& at = spline.GetControlPointData(spline.GetControlPoint(i))->m_Position;
            points.emplace_back(at.x, at.y);
        }
        return points;
    }

    // SendMessage returns only after the handler has run, so the result can be checked at once,
    // without pumping and without moving the real cursor.
    void Press(int x, int y, UINT flags = MK_LBUTTON)
    {
        m_Control.SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(x, y));
    }
    // MAKELPARAM keeps 16 bits of each coordinate; a row such as -300 arrives as itself only if
    // the control reads the word as signed.
    void Drag(int x, int y) { m_Control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Release(int x, int y) { m_Control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

    CFrameWnd* m_Frame = nullptr;
    CVelocitySplineCtrl m_Control;
};

std::string Describe(const std::vector<std::pair<float, float>>& points)
{
    std::string text;
    for (const auto& [x, y] : points)
        text += "(" + std::to_string(x).substr(0, 5) + ", " + std::to_string(y).substr(0, 5) + ") ";
    return text;
}
} // namespace

TEST_F(VelocitySplineTest, APressTakesAddsOrRemovesAsItsDistanceFromTheNearestInnerPointSays)
{
    using Curve_t = std::vector<std::pair<float, float>>;
    // Inner points at columns 90 and 110 (x 0.45 and 0.55) of the 200-pixel control.
    const Curve_t start = {{0.0f, 0.0f}, {0.45f, 0.3f}, {0.55f, 0.6f}, {1.0f, 1.0f}};
    struct Case
    {
        const char* name;
        Curve_t curve;
        int x, y;
        UINT flags;
        Curve_t after;
        // Expected only where the press takes an existing point; adding or removing one starts no
        // drag.
        bool dragging;
    };
    // Distances are in columns. From the point at 110, a press at 116 is 6 off and takes it, while
    // 117 is 7 off and adds x 117 / 200 = 0.585. In the tie, the points at 94 and 104 are both 5
    // from column 99. Column 199 is one pixel from the last point, yet Shift leaves that end
    // alone.
    const Case cases[] = {
        {"6 pixels off takes the point to the press's height",
         start,
         116,
         20,
         MK_LBUTTON,
         {{0, 0}, {0.45f, 0.3f}, {0.55f, 0.8f}, {1, 1}},
         true},
        {"7 pixels off adds a point",
         start,
         117,
         20,
         MK_LBUTTON,
         {{0, 0}, {0.45f, 0.3f}, {0.55f, 0.6f}, {0.585f, 0.8f}, {1, 1}},
         false},
        {"7 pixels off on the left adds a point",
         start,
         83,
         20,
         MK_LBUTTON,
         {{0, 0}, {0.415f, 0.8f}, {0.45f, 0.3f}, {0.55f, 0.6f}, {1, 1}},
         false},
        {"the height of the press plays no part in the pick",
         start,
         84,
         99,
         MK_LBUTTON,
         {{0, 0}, {0.45f, 0.01f}, {0.55f, 0.6f}, {1, 1}},
         true},
        {"a tie takes the earlier point",
         {{0, 0}, {0.47f, 0.3f}, {0.52f, 0.6f}, {1, 1}},
         99,
         50,
         MK_LBUTTON,
         {{0, 0}, {0.47f, 0.5f}, {0.52f, 0.6f}, {1, 1}},
         true},
        {"Shift near a point removes it",
         start,
         105,
         50,
         MK_LBUTTON | MK_SHIFT,
         {{0, 0}, {0.45f, 0.3f}, {1, 1}},
         false},
        {"Shift far from every point does nothing", start, 150, 50, MK_LBUTTON | MK_SHIFT, start, false},
        {"two points: every press adds", {{0, 0}, {1, 1}}, 100, 50, MK_LBUTTON, {{0, 0}, {0.5f, 0.5f}, {1, 1}}, false},
        {"two points: the ends are not removed",
         {{0, 0}, {1, 1}},
         199,
         0,
         MK_LBUTTON | MK_SHIFT,
         {{0, 0}, {1, 1}},
         false},
        {"column 0 goes ahead of the first point",
         {{0, 0}, {1, 1}},
         0,
         50,
         MK_LBUTTON,
         {{0, 0.5f}, {0, 0}, {1, 1}},
         false},
        {"one point: nothing", {{0, 0}}, 100, 50, MK_LBUTTON, {{0, 0}}, false},
        {"no points: nothing", {}, 100, 50, MK_LBUTTON, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCurve(c.curve);
        Press(c.x, c.y, c.flags);
        const Curve_t after = Curve();
        // Fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ(after.size(), c.after.size()) << Describe(after);
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_NEAR(after[i].first, c.after[i].first, 1e-5f) << Describe(after);
            EXPECT_NEAR(after[i].second, c.after[i].second, 1e-5f) << Describe(after);
        }
        EXPECT_EQ(m_Control.m_bDragging != 0, c.dragging);
        // The mouse must be captured exactly while a point is dragged; a press that only adds or
        // removes must not keep it.
        EXPECT_EQ(CWnd::GetCapture() == &m_Control, c.dragging);
        // Sent after every case, dragging or not, so no capture or dragged point is carried into
        // the next case, whose SetCurve resets the spline.
        Release(c.x, c.y);
        EXPECT_EQ(m_Control.m_bDragging, 0);
        EXPECT_EQ(m_Control.m_pDragCP, nullptr);
    }
}

TEST_F(VelocitySplineTest, ADragHoldsTheMouseAndKeepsTheHeightWithinTheControl)
{
    SetCurve({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    Press(100, 50);
    ASSERT_TRUE(m_Control.m_bDragging);
    struct Step
    {
        int y;
        float height;
    };
    // Rows outside the control: far below is 0, far above is 1, whatever the mouse does in between.
    for (const Step& step : {Step{25, 0.75f}, Step{400, 0.0f}, Step{-300, 1.0f}, Step{90, 0.1f}})
    {
        // Row 25 gives 1 - 0.25 = 0.75; row 400 would give -3 and is held at 0, row -300 would
        // give 4 and is held at 1. Column 140 would be x 0.7, but the point stays at 0.5.
        Drag(140, step.y);
        EXPECT_NEAR(Curve()[1].second, step.height, 1e-5f) << "row " << step.y;
        EXPECT_NEAR(Curve()[1].first, 0.5f, 1e-6f) << "a drag never moves a point sideways";
    }
    // A release outside ends it: the next move with the button held moves nothing.
    Release(500, 500);
    EXPECT_FALSE(m_Control.m_bDragging);
    EXPECT_NE(CWnd::GetCapture(), &m_Control);
    Drag(100, 10);
    // 0.1 is left from the last step, row 90; a drag still alive would have made it 0.9 at row 10.
    EXPECT_NEAR(Curve()[1].second, 0.1f, 1e-5f);
}

// The tick functions are static and take only a length or time and a size in pixels, so this test
// needs no fixture and no window.
TEST(VelocitySplineTicks, DistanceAndTimeTicksStepByOneFiveOrTen)
{
    struct Case
    {
        const char* name;
        float arcLength;
        std::vector<int> rows;
    };
    std::vector<int> every;
    // The product is cut to a whole row, so a rounding just under a whole number moves a tick by
    // one. The expected rows therefore multiply by 1 / 50 in float instead of using the exact 2 *
    // i.
    for (int i = 0; i < 50; ++i)
        every.push_back(100 - static_cast<int>(100.0f * static_cast<float>(i) * (1.0f / 50.0f)));
    // A row is 100 minus the cut value of 100 * unit / length: unit 30 of 120.7 gives 24.86, cut
    // to 24, so row 76. The last whole step gets no tick: 120 is absent for 120.7, 50 for 50.0 and
    // 75 for 75.5.
    const Case cases[] = {
        {"120.7 ticks every 10 from 0 to 110", 120.7f, {100, 92, 84, 76, 67, 59, 51, 43, 34, 26, 18, 9}},
        {"50.0 ticks every unit from 0 to 49", 50.0f, every},
        {"75.5 ticks every 5", 75.5f, {100, 94, 87, 81, 74, 67, 61, 54, 48, 41, 34, 28, 21, 14, 8}},
        {"under one unit: none", 0.9f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVelocitySplineCtrl::GetDistanceTickRows(c.arcLength, 100), c.rows);
    }
    // Three seconds over 300 columns are 100 columns each; second 3 would fall on the right edge
    // and is left out.
    EXPECT_EQ(CVelocitySplineCtrl::GetTimeTickColumns(3000, 300), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(CVelocitySplineCtrl::GetTimeTickColumns(999, 300), std::vector<int>{});
    EXPECT_EQ(CVelocitySplineCtrl::GetTimeTickColumns(60000, 300).size(), 12u) << "every 5 seconds of 60";
}

TEST_F(VelocitySplineTest, TheControlDrawsTheCurveItsPointsAndThePathsTicks)
{
    // A straight arc-length path 12.5 long over 4 seconds: ticks every unit 0 to 12, every second 0 to 3.
    V_VectorSpline path;
    path.SetArcLength(true);
    path.SetTotalTime(4000);
    path.AddControlPoint(V_Vector(0, 0, 0));
    path.AddControlPoint(V_Vector(12.5f, 0, 0));
    path.ComputeTangents(true);
    ASSERT_NEAR(path.GetTotalArcLength(), 12.5f, 0.05f);
    // The control holds a plain pointer to this local path, so it is set back to null below,
    // before the path goes and TearDown pumps messages.
    m_Control.m_pPathSpline = &path;
    SetCurve({{0, 0}, {0.5f, 0.25f}, {1, 1}});
    m_Control.Invalidate(TRUE);
    // Paints at once instead of waiting for the queue, since the pixels are read from the screen.
    m_Control.UpdateWindow();
    Pump(10);
    const std::string shot = MfcTest::SaveScreen("velocity_spline");
    SCOPED_TRACE(shot);

    CPoint origin(0, 0);
    // ScreenPixel takes screen coordinates, so the client's corner is added to each position.
    m_Control.ClientToScreen(&origin);
    auto pixel = [&](int x, int y) { return MfcTest::ScreenPixel(origin.x + x, origin.y + y); };
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The inner point's square round (100, 75), the background beside it, the frame.
    EXPECT_EQ(pixel(100, 75), black);
    // Three pixels up and left of the centre, so a lone dot or a thin curve through the point
    // would not pass.
    EXPECT_EQ(pixel(97, 72), black);
    EXPECT_EQ(pixel(150, 20), face);
    EXPECT_EQ(pixel(0, 40), black);
    EXPECT_EQ(pixel(199, 40), black);
    // A distance tick at unit 6 (row 100 - 48) and a time tick at second 2 (column 100).
    EXPECT_EQ(pixel(2, 100 - 48), black);
    // The tick is short: black at column 2, already background at column 5. The time tick is
    // checked the same way at rows 98 and 94.
    EXPECT_EQ(pixel(5, 100 - 48), face);
    EXPECT_EQ(pixel(100, 98), black);
    EXPECT_EQ(pixel(100, 94), face);

    // Without the path nothing of it is drawn.
    m_Control.m_pPathSpline = nullptr;
    // TRUE erases the background first; otherwise the old ticks could stay on the screen and hide
    // the change.
    m_Control.Invalidate(TRUE);
    m_Control.UpdateWindow();
    Pump(10);
    EXPECT_EQ(pixel(2, 100 - 48), face);
    EXPECT_EQ(pixel(100, 98), face);
}
