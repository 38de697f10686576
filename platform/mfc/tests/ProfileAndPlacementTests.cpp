// Profile settings through the application, and the frame's placement across runs.

#include "MfcTestSupport.h"
#include "TestApplication.h"
#include "Win32TestFolder.h"

#include "win32/Win32Path.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace MfcTest;

namespace
{
// Points XDG_CONFIG_HOME at a folder of the test's own while one test runs, so two TestApp objects
// built one after the other in it read the same settings, as two runs of a program would.
// googletest makes a fresh fixture for each test, so what one test writes there is not read by the
// other.
class ProfileRunTest : public testing::Test
{
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_Folder.Native().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    Win32TestFolder m_Folder;
};
} // namespace

TEST_F(ProfileRunTest, SettingsWrittenByOneRunAreReadByTheNext)
{
    {
        TestApp first;
        first.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        // Nothing is stored yet, so the default comes back; this shows that the value read later
        // was put there by the write below.
        EXPECT_EQ(first.GetProfileInt(u"Settings", u"ViewOptions", 0x1234), 0x1234u);
        ASSERT_TRUE(first.WriteProfileInt(u"Settings", u"ViewOptions", 0x7FFF00));
        ASSERT_TRUE(first.WriteProfileInt(u"MainFrameSettings", u"WindowStatus", -1));
        ASSERT_TRUE(first.WriteProfileString(u"Paths", u"Data", u"\\data\\sample"));
        first.LoadStdProfileSettings(8);
        // Nine names go into a list of eight, so map1 drops off the end: map9 ends at index 0 and
        // map2 at index 7.
        for (int i = 1; i <= 9; ++i)
        {
            const std::u16string file = u"\\levels\\map" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".hvm";
            first.AddToRecentFileList(file.c_str());
        }
        first.SaveStdProfileSettings();
    }
    // The registry key's two parts become nested folders, and the file takes the name TestApp
    // passes to CWinApp.
    const std::string settings = m_Folder.Native() + "/Vorne Entertainment/Ashen Crown/MfcTestApp.ini";
    ASSERT_TRUE(std::filesystem::exists(settings));
    // The settings file names the files as a person here does; one written with '\\' still reads.
    std::ostringstream text;
    text << std::ifstream(settings).rdbuf();
    EXPECT_NE(text.str().find("File1=/levels/map9.hvm"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("\\levels"), std::string::npos) << text.str();
    TestApp second;
    second.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
    // The defaults here and below, 0 and 5, differ from the stored values, so a missing entry
    // cannot pass for one that was read.
    EXPECT_EQ(second.GetProfileInt(u"Settings", u"ViewOptions", 0), 0x7FFF00u);
    // GetProfileInt returns an unsigned number; the cast brings the stored -1 back.
    EXPECT_EQ(static_cast<int>(second.GetProfileInt(u"MainFrameSettings", u"WindowStatus", 5)), -1);
    EXPECT_EQ(second.GetProfileString(u"Paths", u"Data"), CString(u"\\data\\sample"));
    second.LoadStdProfileSettings(8);
    ASSERT_NE(second.m_pRecentFileList, nullptr);
    // Eight files, the most recent first.
    ASSERT_EQ(second.m_pRecentFileList->GetCount(), 8);
    EXPECT_EQ((*second.m_pRecentFileList)[0], CString(u"\\levels\\map9.hvm"));
    EXPECT_EQ((*second.m_pRecentFileList)[7], CString(u"\\levels\\map2.hvm"));
}

TEST_F(ProfileRunTest, MaximisedFramePlacementComesBackMaximised)
{
    MFC_REQUIRE_DISPLAY();
    WINDOWPLACEMENT saved = {};
    {
        TestApp first;
        first.SetRegistryKey(u"Vorne Test");
        ASSERT_TRUE(first.Open());
        CWnd* frame = first.m_pMainWnd;
        frame->ShowWindow(SW_SHOWNORMAL);
        // The normal rectangle is set before maximising, giving the placement known edges to
        // remember: left 100, right 100 + 640 = 740.
        frame->MoveWindow(100, 80, 640, 480);
        Pump(10);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        Pump(10);
        EXPECT_TRUE(frame->IsZoomed());
        ASSERT_TRUE(frame->GetWindowPlacement(&saved));
        EXPECT_EQ(saved.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
        first.WriteProfileInt(u"MainFrameSettings", u"WindowStatus", static_cast<int>(saved.showCmd));
        first.WriteProfileInt(u"MainFrameSettings", u"WindowLeft", saved.rcNormalPosition.left);
        first.WriteProfileInt(u"MainFrameSettings", u"WindowRight", saved.rcNormalPosition.right);
        frame->DestroyWindow();
        Pump();
    }
    RECT work;
    GetWorkArea(&work);
    // The normal rectangle is the one the window had before it was maximised, in work-area coordinates.
    EXPECT_EQ(saved.rcNormalPosition.left, 100 - work.left);
    // A width does not depend on where the work area starts. The left edge does: with a work area
    // starting at 60 it would be 40, the right edge 680, and the difference still 640.
    EXPECT_EQ(saved.rcNormalPosition.right - saved.rcNormalPosition.left, 640);

    TestApp second;
    second.SetRegistryKey(u"Vorne Test");
    // This has to be set before Open, which creates and shows the frame.
    second.m_nCmdShow = static_cast<int>(second.GetProfileInt(u"MainFrameSettings", u"WindowStatus", -1));
    ASSERT_TRUE(second.Open());
    Pump(10);
    EXPECT_TRUE(second.m_pMainWnd->IsZoomed());
    EXPECT_TRUE(second.m_pMainWnd->IsWindowVisible());
    EXPECT_EQ(second.m_nCmdShow, -1) << "the start-up show command is used once";
    second.m_pMainWnd->DestroyWindow();
    Pump();
}
