// Window timers and the event loop: a timer whose handler takes longer than its period must not keep the rest of
// the loop (posted messages, the toolkit's idle work such as a tree laying out its rows) from ever running.

#include "MfcTestSupport.h"

#include <wx/evtloop.h>

#include <chrono>
#include <thread>

namespace
{
class BusyTimerFrame : public CFrameWnd
{
public:
    static constexpr UINT kPosted = WM_USER + 41;
    static constexpr UINT_PTR kTimer = 7;
    // The longest the test lets the loop run: far more ticks than a posted message should wait for.
    static constexpr int kTickLimit = 60;
    static constexpr int kPostAtTick = 3;

    explicit BusyTimerFrame(wxEventLoopBase& loop) : m_Loop(loop) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kTimer)
        {
            // A frame drawn in software: slower than the 10 ms period.
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            // Posted once the timer has fallen behind, as the editor's views are from the start.
            if (++m_Ticks == kPostAtTick)
                PostMessage(kPosted);
            if (m_Ticks >= kTickLimit)
                m_Loop.Exit();
            return 0;
        }
        if (message == kPosted)
        {
            m_PostedAtTick = m_Ticks;
            m_Loop.Exit();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    int m_Ticks = 0;
    int m_PostedAtTick = -1;

private:
    wxEventLoopBase& m_Loop;
};
} // namespace

TEST(WindowTimer, ABusyTimerLetsAPostedMessageThrough)
{
    MFC_REQUIRE_DISPLAY();
    wxGUIEventLoop loop;
    auto* frame = new BusyTimerFrame(loop);
    ASSERT_TRUE(frame->Create(nullptr, u"Busy timer", WS_OVERLAPPEDWINDOW, CRect(60, 60, 300, 200)));
    frame->ShowWindow(SW_SHOW);
    MfcTest::Pump();
    ASSERT_NE(frame->SetTimer(BusyTimerFrame::kTimer, 10, nullptr), 0u);
    loop.Run();
    frame->KillTimer(BusyTimerFrame::kTimer);
    EXPECT_GE(frame->m_PostedAtTick, BusyTimerFrame::kPostAtTick)
        << "the posted message waited behind " << frame->m_Ticks << " timer ticks";
    EXPECT_LT(frame->m_PostedAtTick, BusyTimerFrame::kPostAtTick + 3);
    frame->DestroyWindow();
    MfcTest::Pump();
}

namespace
{
// Counts the application's idle passes; the first one after the timer's tick ends the loop.
class IdleCountingApp : public CWinApp
{
public:
    explicit IdleCountingApp(wxEventLoopBase& loop) : CWinApp(u"MfcTestIdleApp"), m_Loop(loop) {}

    BOOL OnIdle(LONG lCount) override
    {
        if (m_Ticked && !m_IdleAfterTick)
        {
            m_IdleAfterTick = true;
            if (m_Loop.IsRunning())
                m_Loop.Exit();
        }
        return CWinApp::OnIdle(lCount);
    }

    bool m_Ticked = false;
    bool m_IdleAfterTick = false;

private:
    wxEventLoopBase& m_Loop;
};

class OneTickFrame : public CFrameWnd
{
public:
    static constexpr UINT_PTR kTimer = 8;
    // Ends the loop when no idle pass came after the tick: far longer than a tick and an idle pass take.
    static constexpr UINT_PTR kGiveUpTimer = 9;
    static constexpr UINT kGiveUpAfterMs = 1500;

    OneTickFrame(IdleCountingApp& app, wxEventLoopBase& loop) : m_App(app), m_Loop(loop) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kTimer)
        {
            // What a panel shows changed here; it is brought up to date when the application is next idle.
            KillTimer(kTimer);
            m_App.m_Ticked = true;
            return 0;
        }
        if (message == WM_TIMER && wParam == kGiveUpTimer)
        {
            KillTimer(kGiveUpTimer);
            m_Loop.Exit();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

private:
    IdleCountingApp& m_App;
    wxEventLoopBase& m_Loop;
};
} // namespace

// A timer's handler changes what the panels show, and they are updated in the idle pass: the tick must lead to an
// idle pass of its own, not wait for the next mouse move or key.
TEST(WindowTimer, ATickIsFollowedByAnIdlePass)
{
    MFC_REQUIRE_DISPLAY();
    wxGUIEventLoop loop;
    IdleCountingApp app(loop);
    auto* frame = new OneTickFrame(app, loop);
    ASSERT_TRUE(frame->Create(nullptr, u"One tick", WS_OVERLAPPEDWINDOW, CRect(60, 60, 300, 200)));
    frame->ShowWindow(SW_SHOW);
    MfcTest::Pump();
    ASSERT_NE(frame->SetTimer(OneTickFrame::kTimer, 50, nullptr), 0u);
    ASSERT_NE(frame->SetTimer(OneTickFrame::kGiveUpTimer, OneTickFrame::kGiveUpAfterMs, nullptr), 0u);
    loop.Run();
    frame->KillTimer(OneTickFrame::kTimer);
    frame->KillTimer(OneTickFrame::kGiveUpTimer);
    EXPECT_TRUE(app.m_Ticked);
    EXPECT_TRUE(app.m_IdleAfterTick) << "no idle pass came after the timer's tick";
    frame->DestroyWindow();
    MfcTest::Pump();
}
