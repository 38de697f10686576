// View > Camera Boundaries on the running editor: adding, renaming, deleting and the default; the limits of typed
// and stepped margins on a map wider than deep; the passability margins rebuilding the layer's maps; the mini-map
// picture exported as a TGA file.

#include "EditorShellFixture.h"

#include "editor/cameras/CameraBoundaryDialog.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/resources/CameraBoundaryResources.h"
#include "editor/shell/RasterView.h"

#include "game/pathing/PassabilityMap.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/CFileDialog.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Terrain/V_Terrain.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using namespace ShellDialog;

namespace
{
// A top layer of the first terrain set, of the size asked.
class SizedLevelAnswer : public MedNewLevelSource
{
public:
    SizedLevelAnswer(uint32_t width, uint32_t depth) : m_Width(width), m_Depth(depth) {}
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_MapWidth = m_Width;
        settings.m_MapDepth = m_Depth;
        return true;
    }

private:
    uint32_t m_Width;
    uint32_t m_Depth;
};

std::vector<std::u16string> Entries(const CListBox& list)
{
    std::vector<std::u16string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString text;
        list.GetText(i, text);
        entries.push_back(text.GetString());
    }
    return entries;
}

// Types into an edit; leaving it is what the dialog acts on.
void TypeAndLeave(CWnd* dialog, UINT id, const char16_t* text)
{
    dialog->SetDlgItemText(static_cast<int>(id), text);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(static_cast<int>(id))->m_hWnd));
}

// Types a name, with the change notification the name edit sends.
void TypeName(CWnd* dialog, const char16_t* text)
{
    dialog->SetDlgItemText(static_cast<int>(IDC_BOUNDARY_NAME), text);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BOUNDARY_NAME, EN_CHANGE),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(static_cast<int>(IDC_BOUNDARY_NAME))->m_hWnd));
}

// A click on the upper half of an up-down.
void StepUp(CWnd* dialog, UINT id)
{
    CWnd* spin = dialog->GetDlgItem(static_cast<int>(id));
    spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    spin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

class CameraBoundaryDialogTest : public EditorShellTest
{
protected:
    void TearDown() override
    {
        AfxSetFileDialogAnswer(nullptr);
        if (g_pMainFrame != nullptr && g_pMainFrame->m_pDoc != nullptr)
            g_pMainFrame->m_pDoc->SetModifiedFlag(FALSE);
        EditorShellTest::TearDown();
    }

    // The editor on a new level of that many tiles, its frame loop stopped.
    void StartOnLevel(uint32_t width, uint32_t depth)
    {
        ASSERT_TRUE(StartEditor());
        StopFrameLoop();
        m_Answer = std::make_unique<SizedLevelAnswer>(width, depth);
        m_pDoc = g_pMainFrame->m_pDoc;
        m_pDoc->SetNewLevelSource(m_Answer.get());
        m_pDoc->OnNewDocument();
        ASSERT_TRUE(m_pDoc->m_IsLevelLoaded);
        const V_Terrain* pTerrain = m_pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        ASSERT_NE(pTerrain, nullptr);
        ASSERT_EQ(pTerrain->GetNumTilesAcross(), width);
        ASSERT_EQ(pTerrain->GetNumTilesDeep(), depth);
    }

    Editor_CameraBoundaryManager& Manager() { return m_pDoc->m_CameraBoundaryManager; }

    // Opens the dialog from the menu and runs the steps in it; Done closes it.
    void RunDialog(const std::function<void(CCameraBoundaryDialog&)>& steps)
    {
        bool ran = false;
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                auto* pDialog = dynamic_cast<CCameraBoundaryDialog*>(wnd);
                ASSERT_NE(pDialog, nullptr);
                ran = true;
                steps(*pDialog);
                if (::IsWindow(wnd->GetSafeHwnd()))
                    Press(wnd, IDOK);
            });
        ASSERT_TRUE(IsEnabled(ID_CAMERA_BOUNDARIES));
        g_pMainFrame->SendMessage(WM_COMMAND, ID_CAMERA_BOUNDARIES);
        EXPECT_TRUE(ran);
    }

    bool NameIsUsed(const char16_t* name)
    {
        uint32_t index = 0;
        V_String text;
        text = name;
        return m_pDoc->m_UsedNames.Find(text, index);
    }

    std::unique_ptr<SizedLevelAnswer> m_Answer;
    CMedDoc* m_pDoc = nullptr;
};
} // namespace

// Add, a name in use, rename (own name, other letter case, a name in use), default and delete, with the list and
// the active-boundary list following.
TEST_F(CameraBoundaryDialogTest, AddRenameDefaultAndDeleteKeepTheListsOnTheActiveBoundary)
{
    StartOnLevel(64, 64);
    Editor_CameraBoundary* pFirst = Manager().GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pFirst, nullptr);
    const uint32_t steps = m_pDoc->m_History.GetSize();
    RunDialog(
        [&](CCameraBoundaryDialog& dialog)
        {
            EXPECT_EQ(Entries(dialog.m_BoundaryList), std::vector<std::u16string>{u"Default 0"});
            EXPECT_EQ(dialog.m_BoundaryList.GetCurSel(), 0);
            EXPECT_EQ(DialogText(&dialog, kCameraEdgeEditIDs[0]), CString(u"0.0"));
            EXPECT_EQ(dialog.m_DefaultCheck.GetCheck(), BST_CHECKED);
            EXPECT_FALSE(dialog.m_AddButton.IsWindowEnabled());

            TypeName(&dialog, u"North");
            EXPECT_TRUE(dialog.m_AddButton.IsWindowEnabled());
            EXPECT_TRUE(dialog.m_RenameButton.IsWindowEnabled());
            Press(&dialog, IDC_BOUNDARY_ADD);
            Editor_CameraBoundary* pNorth = Manager().GetActiveBoundary(V_TERRAIN_LAYER_TOP);
            ASSERT_NE(pNorth, nullptr);
            EXPECT_TRUE(pNorth->GetName() == V_String(u"North"));
            EXPECT_EQ(Manager().GetSelectedBoundary(), pNorth);
            EXPECT_TRUE(pFirst->m_IsDefault);
            EXPECT_EQ(DialogText(&dialog, IDC_BOUNDARY_NAME), CString(u""));
            EXPECT_EQ(Entries(dialog.m_BoundaryList), (std::vector<std::u16string>{u"Default 0", u"North"}));
            EXPECT_EQ(dialog.m_BoundaryList.GetCurSel(), 1);
            EXPECT_EQ(dialog.m_DefaultCheck.GetCheck(), BST_UNCHECKED);
            MfcTest::SaveScreen("editor-camera-boundaries");

            // The same name again is refused with a warning, and the edit keeps it.
            TypeName(&dialog, u"North");
            VorneTest::ExpectBox(u"ZYNEditor Error", u"Scriptname already exists, please try another.", IDOK);
            Press(&dialog, IDC_BOUNDARY_ADD);
            EXPECT_EQ(Entries(dialog.m_BoundaryList).size(), 2u);
            EXPECT_EQ(DialogText(&dialog, IDC_BOUNDARY_NAME), CString(u"North"));

            // Its own name does nothing (no warning); another letter case is a new name.
            const size_t boxes = VorneTest::Boxes().size();
            Press(&dialog, IDC_BOUNDARY_RENAME);
            EXPECT_EQ(VorneTest::Boxes().size(), boxes);
            TypeName(&dialog, u"NORTH");
            Press(&dialog, IDC_BOUNDARY_RENAME);
            EXPECT_TRUE(pNorth->GetName() == V_String(u"NORTH"));
            EXPECT_TRUE(NameIsUsed(u"NORTH"));
            EXPECT_FALSE(NameIsUsed(u"North"));
            EXPECT_EQ(Entries(dialog.m_BoundaryList), (std::vector<std::u16string>{u"Default 0", u"NORTH"}));
            TypeName(&dialog, u"Default 0");
            VorneTest::ExpectBox(u"ZYNEditor Error", u"Scriptname already exists", IDOK);
            Press(&dialog, IDC_BOUNDARY_RENAME);
            EXPECT_TRUE(pNorth->GetName() == V_String(u"NORTH"));

            // Clicking the other entry shows the active one again.
            dialog.m_BoundaryList.SetCurSel(0);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BOUNDARY_LIST, LBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(dialog.m_BoundaryList.m_hWnd));
            EXPECT_EQ(dialog.m_BoundaryList.GetCurSel(), 1);
            EXPECT_EQ(Manager().GetSelectedBoundary(), pNorth);

            dialog.m_DefaultCheck.SetCheck(BST_CHECKED);
            Press(&dialog, IDC_BOUNDARY_DEFAULT);
            EXPECT_TRUE(pNorth->m_IsDefault);
            EXPECT_FALSE(pFirst->m_IsDefault);

            // Delete takes the active boundary; the layer's first one takes over its roles.
            Press(&dialog, IDC_BOUNDARY_DELETE);
            EXPECT_EQ(Entries(dialog.m_BoundaryList), std::vector<std::u16string>{u"Default 0"});
            EXPECT_EQ(Manager().GetActiveBoundary(V_TERRAIN_LAYER_TOP), pFirst);
            EXPECT_TRUE(pFirst->m_IsDefault);
            EXPECT_EQ(dialog.m_DefaultCheck.GetCheck(), BST_CHECKED);
            EXPECT_FALSE(NameIsUsed(u"NORTH"));
        });
    // Nothing of it is a step of the history.
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps);
}

// On 256 x 128 tiles, left and right reach 128 and top and bottom 64, typed or stepped; negative and unreadable text
// gives 0, and a fraction stays.
TEST_F(CameraBoundaryDialogTest, MarginsStayWithinHalfTheMapAcrossOrDeep)
{
    StartOnLevel(256, 128);
    Editor_CameraBoundary* pBoundary = Manager().GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    const CameraBoundaryEdge kEdges[] = {CAMERA_BOUNDARY_LEFT, CAMERA_BOUNDARY_RIGHT, CAMERA_BOUNDARY_TOP,
                                         CAMERA_BOUNDARY_BOTTOM};
    Level& level = m_pDoc->m_LevelSystem;
    const auto margin = [&level](uint32_t edge)
    {
        switch (edge)
        {
        case 0:
            return level.GetPassabilityMarginMinX(V_TERRAIN_LAYER_TOP);
        case 1:
            return level.GetPassabilityMarginMaxX(V_TERRAIN_LAYER_TOP);
        case 2:
            return level.GetPassabilityMarginMaxY(V_TERRAIN_LAYER_TOP);
        default:
            return level.GetPassabilityMarginMinY(V_TERRAIN_LAYER_TOP);
        }
    };
    RunDialog(
        [&](CCameraBoundaryDialog& dialog)
        {
            const struct
            {
                const char16_t* typed;
                float across; // kept for left and right
                float deep;   // kept for top and bottom
                const char16_t* shownAcross;
                const char16_t* shownDeep;
            } cases[] = {
                {u"300", 128.0f, 64.0f, u"128.0", u"64.0"}, {u"-5", 0.0f, 0.0f, u"0.0", u"0.0"},
                {u"12.25", 12.25f, 12.25f, u"12.25", u"12.25"}, {u"abc", 0.0f, 0.0f, u"0.0", u"0.0"},
                {u"", 0.0f, 0.0f, u"0.0", u"0.0"},          {u" 70x", 70.0f, 64.0f, u"70.0", u"64.0"},
            };
            for (const auto& c : cases)
                for (uint32_t edge = 0; edge < CCameraBoundaryDialog::EDGE_COUNT; ++edge)
                {
                    SCOPED_TRACE(VorneTest::ToUtf8(c.typed) + " edge " + std::to_string(edge));
                    const bool deep = edge >= CCameraBoundaryDialog::EDGE_TOP;
                    TypeAndLeave(&dialog, kCameraEdgeEditIDs[edge], c.typed);
                    EXPECT_EQ(pBoundary->m_CameraRect[kEdges[edge]], deep ? c.deep : c.across);
                    EXPECT_EQ(DialogText(&dialog, kCameraEdgeEditIDs[edge]),
                              CString(deep ? c.shownDeep : c.shownAcross));
                    TypeAndLeave(&dialog, kPassabilityEdgeEditIDs[edge], c.typed);
                    EXPECT_EQ(margin(edge), deep ? c.deep : c.across);
                    EXPECT_EQ(DialogText(&dialog, kPassabilityEdgeEditIDs[edge]),
                              CString(deep ? c.shownDeep : c.shownAcross));
                }

            // The up-downs step from their own positions and stop at the limit.
            const struct
            {
                UINT spin;
                UINT edit;
                int start;
                int limit;
            } spins[] = {
                {kCameraEdgeSpinIDs[0], kCameraEdgeEditIDs[0], 126, 128},
                {kCameraEdgeSpinIDs[2], kCameraEdgeEditIDs[2], 62, 64},
                {kPassabilityEdgeSpinIDs[3], kPassabilityEdgeEditIDs[3], 62, 64},
            };
            for (const auto& s : spins)
            {
                auto* pSpin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(static_cast<int>(s.spin)));
                pSpin->SetPos32(s.start);
                for (int i = 0; i < 4; ++i)
                    StepUp(&dialog, s.spin);
                EXPECT_EQ(pSpin->GetPos32(), s.limit) << s.spin;
                V_String shown;
                shown.SetDouble(s.limit, 5);
                EXPECT_EQ(DialogText(&dialog, s.edit), CString(shown.GetBuffer())) << s.spin;
            }
            EXPECT_EQ(pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT], 128.0f);
            EXPECT_EQ(pBoundary->m_CameraRect[CAMERA_BOUNDARY_TOP], 64.0f);
            EXPECT_EQ(level.GetPassabilityMarginMinY(V_TERRAIN_LAYER_TOP), 64.0f);
        });
}

// A passability margin rebuilds every pathing category's map of the layer: the tiles inside it are closed.
TEST_F(CameraBoundaryDialogTest, APassabilityMarginClosesItsTilesInEveryCategorysMap)
{
    StartOnLevel(64, 64);
    std::vector<uint32_t> categories;
    for (uint32_t category = 0; category < m_pDoc->m_NumEditorPathingCategoryDatas; ++category)
        if (m_pDoc->m_pEditorPathingCategoryData[category].m_IsValidEntry)
            categories.push_back(category);
    ASSERT_GE(categories.size(), 2u);
    const auto expectOpenFrom = [this, &categories](uint32_t firstOpen)
    {
        for (uint32_t category : categories)
        {
            const PassabilityMap* pMap = m_pDoc->m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, category);
            ASSERT_NE(pMap, nullptr);
            for (uint32_t x = 0; x <= firstOpen; ++x)
                EXPECT_EQ(pMap->IsPassable(x, 20), x == firstOpen) << "category " << category << " x " << x;
        }
    };
    // The map's outer column is closed whatever the margins.
    expectOpenFrom(1);
    RunDialog(
        [&](CCameraBoundaryDialog& dialog)
        {
            TypeAndLeave(&dialog, kPassabilityEdgeEditIDs[CCameraBoundaryDialog::EDGE_LEFT], u"3");
            expectOpenFrom(3);
            auto* pSpin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(static_cast<int>(kPassabilityEdgeSpinIDs[0])));
            EXPECT_EQ(pSpin->GetPos32(), 0);
            // The up-down kept its position: its step gives 1.
            StepUp(&dialog, kPassabilityEdgeSpinIDs[0]);
            EXPECT_EQ(DialogText(&dialog, kPassabilityEdgeEditIDs[0]), CString(u"1.0"));
            expectOpenFrom(1);
        });
}

// The picture goes where the save dialog says, with the extension made ".tga", and reads back as 128 x 128; a folder
// that cannot be written is reported.
TEST_F(CameraBoundaryDialogTest, TheExportedPictureIsA128SquareTgaAtTheChosenPath)
{
    StartOnLevel(64, 64);
    ASSERT_TRUE(m_pDoc->m_pRasterView != nullptr && m_pDoc->m_pRasterView->IsEngineStarted());
    Win32TestFolder folder;
    std::vector<AfxFileDialogRequest> asked;
    std::string chosen = folder.Native() + "/north.png";
    AfxSetFileDialogAnswer(
        [&](const AfxFileDialogRequest& request, std::string& nativePath)
        {
            asked.push_back(request);
            nativePath = chosen;
            return true;
        });
    RunDialog(
        [&](CCameraBoundaryDialog& dialog)
        {
            Press(&dialog, IDC_BOUNDARY_EXPORTTGA);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_FALSE(asked[0].open);
            EXPECT_EQ(asked[0].fileName, u"Default 0.tga");
            EXPECT_EQ(asked[0].filter, u"TGA Files(*.tga)|*.tga|All Files (*.*)|*.*||");
            EXPECT_NE(asked[0].flags & OFN_OVERWRITEPROMPT, 0u);

            // A file stands where the folder would be.
            std::ofstream(folder.Native() + "/blocker") << "x";
            chosen = folder.Native() + "/blocker/north.tga";
            VorneTest::ExpectBox(u"ZYNEditor Error", u"could not be written", IDOK);
            Press(&dialog, IDC_BOUNDARY_EXPORTTGA);
        });
    const std::string written = folder.Native() + "/north.tga";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/north.png"));
    // An uncompressed true-colour image, 128 x 128.
    std::ifstream file(written, std::ios::binary);
    std::vector<uint8_t> header(18);
    file.read(reinterpret_cast<char*>(header.data()), 18);
    EXPECT_EQ(header[2], 2);
    EXPECT_EQ(header[12] | header[13] << 8, 128);
    EXPECT_EQ(header[14] | header[15] << 8, 128);

    V_String path;
    path = folder.Path(u"north.tga").c_str();
    const HVTEXTURE hRead = V_TextureManager::LoadTextureFromFile(path.GetBuffer());
    ASSERT_NE(hRead, V_INVALID_HANDLE);
    const V_Texture* pRead = V_TextureManager::GetTexture(hRead);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetWidth(), 128u);
    EXPECT_EQ(pRead->GetHeight(), 128u);
    V_TextureManager::ReleaseTexture(hRead);
}
