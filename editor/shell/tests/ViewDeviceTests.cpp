// The 3D view whose OpenGL device cannot be made: one message, and an editor that runs on without its picture.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "d3d9/D3D9Testing.h"

TEST_F(EditorShellTest, AViewWithoutItsDeviceSaysSoOnceAndTheEditorRunsWithoutIt)
{
    WriteSampleLevel();
    D3D9FailNextDeviceCreation("no visual for the window");
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"Could not create the OpenGL device.", IDOK);
    ASSERT_TRUE(StartEditor({}, Win32Utf8ToUtf16(m_Data.Native() + "/Sample.hvm")));
    // The test's box handler fails the test at any box nobody expects: no assertion follows the one message.
    EXPECT_EQ(VorneTest::CountBoxes(u"V_Rasterizer Error"), 1u);
    const std::u16string text = VorneTest::Boxes().front().text;
    EXPECT_NE(text.find(u"The driver answered: no visual for the window"), std::u16string::npos)
        << VorneTest::ToUtf8(text);
    EXPECT_EQ(text.find(u"Direct3D"), std::u16string::npos);

    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(pDoc->m_HasNoDevice);
    EXPECT_EQ(pDoc->m_pRasterView, nullptr) << "no 3D view for the frame loop";
    EXPECT_FALSE(pDoc->m_IsLevelLoaded);
    EXPECT_EQ(std::u16string(pDoc->GetTitle().GetString()), u"Untitled") << "the level named was not read";
    EXPECT_TRUE(g_pMainFrame->IsWindowVisible());

    // The frame loop passes the view by; New says why it builds nothing.
    g_pMainFrame->SendMessage(WM_TIMER, MAINFRAME_TIMER_WORLD);
    g_pMainFrame->SendMessage(WM_TIMER, MAINFRAME_TIMER_INPUT);
    VorneTest::ExpectBox(u"ZYNEditor", u"no level can be made or opened", IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    Pump();
    EXPECT_FALSE(pDoc->m_IsLevelLoaded);
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), 0u);
    CloseEditor();
}
