#include "MfcTestSupport.h"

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
