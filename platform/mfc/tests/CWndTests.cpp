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
