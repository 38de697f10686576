#include "MfcTestSupport.h"

#include "mfc/window/AfxWindowRecord.h"

#include <wx/event.h>
#include <wx/window.h>

#include <utility>
#include <vector>

TEST(CWnd, PlainWindowGetsCreateAndDestroyMessages)
{
    MFC_REQUIRE_DISPLAY();
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Probe"));
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
    frame->DestroyWindow();
    MfcTest::Pump();
}

namespace
{
// Notes the cursor position each message carries: as GetCurrentMessage gives it to the handler, and as a timer's
// message is offered to the pre-translation.
class PointFrame : public CFrameWnd
{
public:
    static constexpr UINT kProbe = WM_APP + 7;
    static constexpr UINT_PTR kTimer = 3;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe || (message == WM_TIMER && wParam == kTimer))
        {
            if (message == WM_TIMER)
                KillTimer(kTimer);
            m_Handled.push_back(GetCurrentMessage()->pt);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_TIMER && msg->wParam == kTimer)
            m_PreTranslated.push_back(msg->pt);
        return CFrameWnd::PreTranslateMessage(msg);
    }

    std::vector<CPoint> m_Handled;
    std::vector<CPoint> m_PreTranslated;
};
} // namespace

TEST(CWnd, MessagesSentPostedAndFromTimersCarryTheCursorPositionOfTheirTime)
{
    MFC_REQUIRE_DISPLAY();
    auto* frame = new PointFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Points", WS_OVERLAPPEDWINDOW, CRect(60, 60, 300, 200)));
    frame->ShowWindow(SW_SHOW);
    MfcTest::Pump();
    for (const CPoint target : {CPoint(400, 300), CPoint(431, 347)})
    {
        SCOPED_TRACE(testing::Message() << target.x << "," << target.y);
        MfcTest::MoveMouseTo(target.x, target.y);
        CPoint cursor;
        ASSERT_TRUE(::GetCursorPos(&cursor));
        ASSERT_EQ(cursor, target) << "the display's pointer did not move";

        frame->m_Handled.clear();
        frame->SendMessage(PointFrame::kProbe);
        frame->PostMessage(PointFrame::kProbe);
        MfcTest::Pump();
        ASSERT_NE(frame->SetTimer(PointFrame::kTimer, 1, nullptr), 0u);
        for (int round = 0; round < 100 && frame->m_Handled.size() < 3; ++round)
            MfcTest::Pump(1);
        ASSERT_EQ(frame->m_Handled.size(), 3u) << "sent, posted, timer";
        for (const CPoint& point : frame->m_Handled)
            EXPECT_EQ(point, target);
        ASSERT_FALSE(frame->m_PreTranslated.empty());
        EXPECT_EQ(frame->m_PreTranslated.back(), target);
    }
    frame->DestroyWindow();
    MfcTest::Pump();
}

namespace
{
// Notes the size each WM_SIZE told and the client size each paint found.
class SizedWindow : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            m_Told = CSize(LOWORD(lParam), HIWORD(lParam));
        if (message == WM_PAINT)
        {
            CRect client;
            GetClientRect(&client);
            m_Painted.emplace_back(m_Told, client.Size());
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    CSize m_Told;
    std::vector<std::pair<CSize, CSize>> m_Painted;
};
} // namespace

// The toolkit may give a widget its size without a size event (at its realisation, say, when a window manager maps
// the frame late): the window still hears of its size before it paints at it, as the system sends WM_SIZE first.
TEST(CWnd, AWindowIsToldItsSizeBeforeItPaintsAtIt)
{
    MFC_REQUIRE_DISPLAY();
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Sized", WS_OVERLAPPEDWINDOW, CRect(60, 60, 400, 300)));
    SizedWindow pane;
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 80), frame, 1));
    frame->ShowWindow(SW_SHOW);
    MfcTest::Pump(10);
    ASSERT_EQ(pane.m_Told, CSize(100, 80));

    wxWindow* native = AfxNativeOf(pane.m_hWnd);
    ASSERT_NE(native, nullptr);
    {
        wxEventBlocker noSizeEvents(native, wxEVT_SIZE);
        native->SetSize(0, 0, 180, 120);
        MfcTest::Pump(10);
    }
    pane.m_Painted.clear();
    pane.Invalidate(FALSE);
    MfcTest::Pump(10);
    ASSERT_FALSE(pane.m_Painted.empty());
    for (const auto& [told, painted] : pane.m_Painted)
        EXPECT_EQ(told, painted);
    EXPECT_EQ(pane.m_Painted.back().second, CSize(180, 120));
    pane.DestroyWindow();
    frame->DestroyWindow();
    MfcTest::Pump();
}
