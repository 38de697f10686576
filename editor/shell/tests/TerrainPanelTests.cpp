// The terrain panel on the running editor: the tool it opens with, the tools its buttons choose with their extra
// controls, the edits' clamps, the texture slots of the layer's set, the hyper-terrain switches and the buttons that
// ask before they change the level.

#include "EditorShellFixture.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/TerrainPanel.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Terrain/V_Terrain.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <string>
#include <vector>

namespace
{
// Drives the terrain panel of a running editor through window messages and checks what its
// controls show against what the document holds. Each test calls OpenPanel first, which fills the
// document and panel pointers that the other helpers and the test bodies read. Input then goes in
// through ClickTool, Type or ShellDialog::Press, and results are read back from the controls, the
// document, its terrain or its undo history. Steps that raise a message box or a modal dialog need
// their answers registered before the press that triggers them.
class TerrainPanelTest : public EditorNewLevelTest
{
protected:
    // The editor on a new level in the terrain mode, the document's tool set first.
    void OpenPanel(uint32_t tool)
    {
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        // The tool is stored before the mode command, because the tests check how the panel opens
        // on a tool that is already chosen.
        m_pDoc->m_TerrainTool = tool;
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
        MfcTest::Pump();
        // The pane is read only after the command and the pump. The cast gives null if the pane
        // holds some other kind of window, and the assertion below then reports it.
        m_pPanel = dynamic_cast<CTerrainPanel*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    bool Checked(UINT id) { return m_pPanel->IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }
    // The control is dereferenced unchecked, so the id must belong to the panel and OpenPanel must
    // have succeeded.
    bool Enabled(UINT id) { return m_pPanel->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
    bool Visible(UINT id) { return m_pPanel->GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE; }
    std::u16string Text(UINT id) { return ShellDialog::DialogText(m_pPanel, id).GetString(); }

    // A click on a push-like radio: its check comes first, then the notification.
    void ClickTool(UINT id)
    {
        // Releasing every button first means that a check seen afterwards comes from this click or
        // from the panel's handler, not from the tool chosen before.
        m_pPanel->ReleaseAllToolButtons();
        m_pPanel->CheckDlgButton(static_cast<int>(id), BST_CHECKED);
        ShellDialog::Press(m_pPanel, static_cast<int>(id));
    }

    // Text typed into an edit, then the focus leaving it.
    void Type(UINT id, const char16_t* text)
    {
        m_pPanel->SetDlgItemText(static_cast<int>(id), text);
        // Setting the text does not move the focus, so the notification is sent by hand: the id in
        // the low word, EN_KILLFOCUS in the high word and the edit's window handle as the second
        // parameter.
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                              reinterpret_cast<LPARAM>(m_pPanel->GetDlgItem(static_cast<int>(id))->m_hWnd));
    }

    // Both pointers are borrowed from the editor. They are null until OpenPanel runs, and nothing
    // here deletes them.
    CMedDoc* m_pDoc = nullptr;
    CTerrainPanel* m_pPanel = nullptr;
};
} // namespace

TEST_F(TerrainPanelTest, VertexSelectionOpensAsRaiseHeightAndToolsBringTheirControls)
{
    OpenPanel(TERRAINTOOL_SELECT);
    // The document itself is changed, not just the button: the selection tool stored by OpenPanel
    // has become the raise tool.
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_RAISE));
    EXPECT_TRUE(Checked(IDC_RAISEHEIGHT));
    EXPECT_FALSE(Enabled(IDC_SELECTVERTICES));
    EXPECT_FALSE(Enabled(IDC_CONSTRAINHEIGHTON));
    EXPECT_FALSE(Enabled(IDC_ADJUSTHEIGHT));
    // The new level has no bottom layer yet, so one can be created but there is none to delete.
    EXPECT_TRUE(Enabled(IDC_NEWBELOW));
    EXPECT_FALSE(Enabled(IDC_DELETEBELOW));

    ClickTool(IDC_FLATTENHEIGHT);
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_FLATTEN));
    EXPECT_TRUE(Enabled(IDC_CONSTRAINHEIGHTON));
    EXPECT_FALSE(Checked(IDC_RAISEHEIGHT));

    ClickTool(IDC_SLOPE);
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_SLOPE));
    // The constraint box was enabled by the flatten tool just before, so this shows that leaving
    // that tool disables it again.
    EXPECT_FALSE(Enabled(IDC_CONSTRAINHEIGHTON));
    for (UINT id : {IDC_SLOPEANGLE, IDC_SLOPEANGLESLIDER, IDC_SLOPEDIRECTION, IDC_ADVANCEDSLOPE})
        EXPECT_TRUE(Enabled(id)) << id;
    // The box is checked before the press, in the same order as in ClickTool, so the handler finds
    // it on and moves from the slope tool to slope nodes.
    m_pPanel->CheckDlgButton(static_cast<int>(IDC_ADVANCEDSLOPE), BST_CHECKED);
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_ADVANCEDSLOPE));
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_SLOPENODES));
    for (UINT id : {IDC_SLOPENODESET, IDC_EDITSLOPENODESET, IDC_DELETESLOPENODESET, IDC_GENERATESLOPE})
        EXPECT_TRUE(Enabled(id)) << id;

    // Choosing the chosen tool again keeps its button checked.
    ClickTool(IDC_PAINTCOLOR);
    ClickTool(IDC_PAINTCOLOR);
    EXPECT_TRUE(Checked(IDC_PAINTCOLOR));
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_VERTEXCOLOR));
    EXPECT_EQ(m_pDoc->m_BrushFootprintMode, 0u);
}

TEST_F(TerrainPanelTest, EditsAreClampedAndTheirSlidersFollow)
{
    OpenPanel(TERRAINTOOL_SLOPE);
    // 80 is above the limit, so the edit is rewritten as 75.0 and the slider stands at 75. -12.7
    // is in range and keeps its text, while the slider takes whole degrees cut toward zero: -12,
    // not -13.
    const struct
    {
        const char16_t* typed;
        const char16_t* shown;
        int slider;
    } angles[] = {{u"80", u"75.0", 75}, {u"-12.7", u"-12.7", -12}};
    for (const auto& c : angles)
    {
        Type(IDC_SLOPEANGLE, c.typed);
        EXPECT_EQ(Text(IDC_SLOPEANGLE), c.shown);
        EXPECT_EQ(m_pPanel->m_SlopeAngleSlider.GetPos(), c.slider);
    }
    // The document keeps radians and the fraction that the slider drops: -12.7 degrees is about
    // -0.22166. This relies on -12.7 being the last row of the table.
    EXPECT_NEAR(m_pDoc->m_SlopeAngle, -12.7f * 0.017453292f, 1e-6f);
    // Zero, text without a number and an empty edit all end at the lower limit of 1.
    for (const char16_t* width : {u"0", u"abc", u""})
    {
        Type(IDC_SLOPEWIDTH, width);
        EXPECT_EQ(m_pDoc->m_SlopeWidth, 1.0f);
    }
    // The upper limit is 50, and the edit is rewritten with the clamped value in one-decimal form.
    Type(IDC_SLOPEWIDTH, u"70");
    EXPECT_EQ(m_pDoc->m_SlopeWidth, 50.0f);
    EXPECT_EQ(Text(IDC_SLOPEWIDTH), u"50.0");

    // The round slider's position gives the direction.
    m_pPanel->m_SlopeDirectionDial.SetPos(180);
    // Position 180 stands for 270 degrees, which the document stores as about 4.7124 radians.
    CTerrainPanel::SetSlopeDirection(&m_pPanel->m_SlopeDirectionDial);
    EXPECT_NEAR(m_pDoc->m_SlopeDirection, 270.0f * 0.017453292f, 1e-5f);
}

TEST_F(TerrainPanelTest, TheSlotsShowTheSetsTexturesAndAClickChoosesOne)
{
    OpenPanel(TERRAINTOOL_RAISE);
    Editor_Terrain* pTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    uint32_t used = 0;
    for (const TerrainSetTile& tile : pTerrain->GetTerrainSet()->m_Tiles)
        used += tile.m_IsUsed ? 1 : 0;
    // Slot 1 is clicked below, so at least two tiles must be in use for it to have a texture.
    ASSERT_GT(used, 1u);
    // Used tiles fill the slots from the front without gaps: with three in use, slots 0 to 2 are
    // visible and the rest hidden. The slots' control ids must be consecutive for this sum to find
    // them.
    for (uint32_t slot = 0; slot < TERRAINPANEL_TEXTURE_SLOTS; ++slot)
        EXPECT_EQ(Visible(IDC_FIRSTTEXTURESLOT + slot), slot < used) << slot;

    CTileControl& second = m_pPanel->m_TextureSlots[1];
    second.OnClicked();
    MfcTest::Pump();
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_TEXTURE));
    // The expected value is the slot's own cell index rather than its place in the row, so the
    // check holds even where the two differ.
    EXPECT_EQ(m_pDoc->m_CurrentTexture, static_cast<uint8_t>(second.m_CellIndex));
    EXPECT_TRUE(Checked(IDC_PAINTTEXTURES));
}

TEST_F(TerrainPanelTest, HyperTerrainSwitchesFollowTheirRules)
{
    OpenPanel(TERRAINTOOL_RAISE);
    // A hyper-terrain tool while the hyper-terrain is hidden unchecks itself.
    ClickTool(IDC_HYPERRAISE);
    EXPECT_FALSE(Checked(IDC_HYPERRAISE));
    // The refused click also leaves the document on the tool it had before.
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_RAISE));

    // Height and Elevation exclude each other.
    m_pPanel->CheckDlgButton(static_cast<int>(IDC_HYPERCONSTRAINELEVATION), BST_CHECKED);
    // Elevation is switched on first so that Height has something to switch off. The later choice
    // wins, in the document's flags as well as in the check boxes.
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_HYPERCONSTRAINELEVATION));
    m_pPanel->CheckDlgButton(static_cast<int>(IDC_HYPERCONSTRAINHEIGHT), BST_CHECKED);
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_HYPERCONSTRAINHEIGHT));
    EXPECT_TRUE(m_pDoc->m_HyperTerrainConstrainToHeight);
    EXPECT_FALSE(m_pDoc->m_HyperTerrainConstrainToElevation);
    EXPECT_FALSE(Checked(IDC_HYPERCONSTRAINELEVATION));

    // Only code 68 takes the paint colour into the swatch; other codes change nothing.
    m_pDoc->m_PaintColor = 0xFF123456u;
    // The code travels as a number cast to the hint pointer; no object stands behind it.
    m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(uintptr_t{67}));
    EXPECT_NE(m_pPanel->m_PaintColorSwatch.m_Color, 0x123456u);
    m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(uintptr_t{68}));
    // The top byte of the paint colour is dropped and the other three keep their order: 0xFF123456
    // becomes 0x123456.
    EXPECT_EQ(m_pPanel->m_PaintColorSwatch.m_Color, 0x123456u);
}

TEST_F(TerrainPanelTest, DeleteAllHyperTerrainAnsweredNoKeepsEveryPatch)
{
    OpenPanel(TERRAINTOOL_RAISE);
    Editor_Terrain* pTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    // Two patches are placed so that the final count of zero shows that more than one is removed.
    ASSERT_TRUE(pTerrain->PlaceHyperTerrainPatch(m_pDoc, 0.0f, 0.0f, 8, -0.001f, 0));
    ASSERT_TRUE(pTerrain->PlaceHyperTerrainPatch(m_pDoc, 16.0f, 0.0f, 8, -0.001f, 0));
    // The reference is taken once and read again after the deletion, so the command must empty
    // this layer object and not replace it.
    V_HyperTerrain2Layer& patches = *pTerrain->GetHyperTerrainLayer();

    // The answer is registered first because the box opens while the press is still being handled.
    VorneTest::ExpectBox(u"ZYNEditor", u"This cannot be undone.  Are you sure?", IDNO);
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_DELETEALLHYPERTERRAIN));
    EXPECT_EQ(patches.GetNumPatches(), 2u);

    VorneTest::ExpectBox(u"ZYNEditor", u"This cannot be undone.  Are you sure?", IDYES);
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_DELETEALLHYPERTERRAIN));
    EXPECT_EQ(patches.GetNumPatches(), 0u);
}

// New Below asks for the layer: a height outside -60 to -10 is refused with the dialog left open, "-30abc" reads as
// -30, and the layer made leaves New Below disabled and Delete Below enabled.
TEST_F(TerrainPanelTest, NewBelowTakesTheDialogsCheckedHeightAndThenDisablesItself)
{
    OpenPanel(TERRAINTOOL_RAISE);
    bool stayedOpen = false;
    // The press that opens a modal dialog does not return until the dialog closes, so the steps
    // inside it are registered beforehand and their result is carried out through the captured
    // flag.
    AfxRunWhenModal(
        [&stayedOpen](CWnd* dialog)
        {
            VorneTest::ExpectBox(u"ZYNEditor",
                                 u"Terrain initial height for the bottom layer must be between -60 and -10", IDOK);
            dialog->SetDlgItemText(static_cast<int>(IDC_BOTTOMHEIGHT), u"-61");
            // -61 is just past the lower limit of -60, so this OK raises the box expected above.
            dialog->SendMessage(WM_COMMAND, IDOK);
            stayedOpen = dialog->IsWindowVisible() != FALSE;
            dialog->SetDlgItemText(static_cast<int>(IDC_BOTTOMHEIGHT), u"-30abc");
            dialog->SendMessage(WM_COMMAND, IDOK);
        });
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_NEWBELOW));
    MfcTest::Pump();
    EXPECT_TRUE(stayedOpen);
    const V_Terrain* pBottom = m_pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(pBottom->GetOrigin().z, -30.0f);
    EXPECT_FALSE(Enabled(IDC_NEWBELOW));
    EXPECT_TRUE(Enabled(IDC_DELETEBELOW));
}

// The set buttons name sets through the Name dialog: an empty or used name is refused with its message, Edit with
// the same name makes no command and a name differing only in letter case makes one undoable rename.
TEST_F(TerrainPanelTest, SetButtonsCreateSetsAndEditRenamesOnlyToAnotherName)
{
    OpenPanel(TERRAINTOOL_SLOPENODES);
    // This only arms the answer for the next dialog, so it must be called before each press that
    // opens one. The name is captured by value because the inner callback runs after this function
    // has returned.
    const auto nameThen = [](const char16_t* name)
    {
        AfxRunWhenModal(
            [name](CWnd* dialog)
            {
                dialog->SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), name);
                dialog->SendMessage(WM_COMMAND, IDOK);
            });
    };
    nameThen(u"Ramp");
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_NEWSLOPENODESET));
    EXPECT_EQ(std::u16string(m_pDoc->m_CurrentSlopeNodeSetName.GetBuffer()), u"Ramp");
    EXPECT_EQ(m_pPanel->m_SlopeNodeSetList.GetCount(), 1);

    const struct
    {
        const char16_t* name;
        const char16_t* message;
    } refused[] = {{u"", u"Please enter a name for the new slope node set."},
                   {u"Ramp", u"This name is already in use, please try again."}};
    for (const auto& c : refused)
    {
        VorneTest::ExpectBox(u"ZYNEditor", c.message, IDOK, MB_ICONSTOP);
        nameThen(c.name);
        ShellDialog::Press(m_pPanel, static_cast<int>(IDC_NEWSLOPENODESET));
        EXPECT_EQ(m_pPanel->m_SlopeNodeSetList.GetCount(), 1) << VorneTest::ToUtf8(c.name);
    }

    // The count is taken after the set was created, so only what Edit adds is measured.
    const auto entries = m_pDoc->m_History.GetSize();
    nameThen(u"Ramp");
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_EDITSLOPENODESET));
    EXPECT_EQ(m_pDoc->m_History.GetSize(), entries) << "the same name renames nothing";

    nameThen(u"ramp");
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_EDITSLOPENODESET));
    EXPECT_EQ(m_pDoc->m_History.GetSize(), entries + 1);
    const Editor_SlopeNodeManager& sets =
        m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetSlopeNodeManager();
    // Lookup tells letter case apart: after the rename only the new spelling is found.
    EXPECT_NE(sets.FindSlopeNodeSet(V_String(u"ramp")), nullptr);
    EXPECT_EQ(sets.FindSlopeNodeSet(V_String(u"Ramp")), nullptr);
    EXPECT_EQ(std::u16string(m_pDoc->m_CurrentSlopeNodeSetName.GetBuffer()), u"ramp");
    // Undoing the rename also brings back the document's current set name, which the rename had
    // changed along with the set.
    m_pDoc->Undo();
    EXPECT_EQ(std::u16string(m_pDoc->m_CurrentSlopeNodeSetName.GetBuffer()), u"Ramp");
}

// A terrain set whose file cannot be read leaves the bottom layer's tile list empty: its message shows when the
// dialog opens and OK then asks for a tile, the dialog staying open.
TEST_F(TerrainPanelTest, NewBelowOnATerrainSetThatCannotBeReadAsksForADefaultTile)
{
    OpenPanel(TERRAINTOOL_RAISE);
    // The real names are saved in list order and put back by a second walk in the same order, so
    // the list must keep its length and order in between.
    std::vector<V_String> kept;
    for (V_String* pName = m_pDoc->m_TerrainSetFileNames.GetFirst(); pName != nullptr;
         pName = m_pDoc->m_TerrainSetFileNames.GetNext())
    {
        kept.push_back(*pName);
        *pName = u"Missing.tst";
    }
    // The failed load raises both an assertion and a box, and both are registered before the press
    // because they come as the dialog opens.
    VorneTest::ExpectAssertion(u"success");
    VorneTest::ExpectBox(u"ZYNEditor", u"TerrainSet failed to load!", IDOK, MB_ICONSTOP);
    bool stayedOpen = false;
    // Starting at -1 tells an empty list, which gives 0, from a callback that never ran.
    int tiles = -1;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            tiles = static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(IDC_BOTTOMDEFAULTTILE)))->GetCount();
            VorneTest::ExpectBox(u"ZYNEditor", u"You MUST select a default tile!", IDOK, MB_ICONSTOP);
            dialog->SendMessage(WM_COMMAND, IDOK);
            stayedOpen = dialog->IsWindowVisible() != FALSE;
            // The refused OK leaves the modal dialog running, so Cancel is needed for the press
            // below to return. It creates no layer, which is why New Below is still enabled at the
            // end.
            dialog->SendMessage(WM_COMMAND, IDCANCEL);
        });
    ShellDialog::Press(m_pPanel, static_cast<int>(IDC_NEWBELOW));
    MfcTest::Pump();
    size_t i = 0;
    for (V_String* pName = m_pDoc->m_TerrainSetFileNames.GetFirst(); pName != nullptr;
         pName = m_pDoc->m_TerrainSetFileNames.GetNext())
        *pName = kept[i++];
    EXPECT_EQ(tiles, 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_TRUE(Enabled(IDC_NEWBELOW));
}
