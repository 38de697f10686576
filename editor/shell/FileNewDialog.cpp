/*
 * Collects the terrain sets, default tiles, start heights and map size of a new level and hands
 * them back as MedNewLevelSettings. CFileNewLevelSource::AskNewLevel gives the dialog its document
 * before DoModal, because OnInitDialog already fills the lists from it. List rows carry
 * terrain-set table rows or tile slots as item data, and those numbers, not list positions, are
 * what gets chosen. OnOK checks the controls and copies them into the m_Chosen members, which
 * GetSettings can still read once the window is gone.
 */
#include "editor/shell/FileNewDialog.h"

#include "editor/resources/LevelDialogResources.h"
#include "editor/terrain/Editor_Terrain.h"
#include "game/TerrainSet.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_WideChar.h"

namespace
{
// The presets of the map size list, in list order; the third is 392 m, as its text says.
constexpr uint32_t kFileNewPresetSizes[] = {128, 256, 392, 512};
// Both limits are inclusive and apply to width and height separately; the presets bypass them.
constexpr uint32_t kFileNewMinCustomSize = 100;
constexpr uint32_t kFileNewMaxCustomSize = 512;
// The height limits are inclusive, and OnOK's messages spell them out as text, so the two must
// change together.
constexpr int32_t kFileNewTopHeightMin = 0;
constexpr int32_t kFileNewTopHeightMax = 50;
constexpr int32_t kFileNewBottomHeightMin = -60;
constexpr int32_t kFileNewBottomHeightMax = -10;

CString FileNewEditText(const CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return text;
}

// Empty text is 0; otherwise the number the text begins with.
int32_t FileNewSignedValue(const CEdit& edit)
{
    const CString text = FileNewEditText(edit);
    return text.IsEmpty() ? 0 : V_wcstol(text.GetString(), nullptr, 10);
}

// Empty text gives 0, which OnOK then refuses as a custom size below 100.
uint32_t FileNewUnsignedValue(const CEdit& edit)
{
    const CString text = FileNewEditText(edit);
    return text.IsEmpty() ? 0 : V_wcstoul(text.GetString(), nullptr, 10);
}

// Needs a selected row, so callers compare GetCurSel with CB_ERR first. The cast to int32_t brings
// the "None" row's data back as V_INVALID_RESOURCE_ID.
int32_t FileNewSelectedData(const CComboBox& list)
{
    return static_cast<int32_t>(list.GetItemData(list.GetCurSel()));
}
} // namespace

IMPLEMENT_DYNAMIC(CFileNewDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileNewDialog, CDialog)
ON_CBN_SELCHANGE(IDC_TOPTERRAINSET, OnSelchangeTerrainSet)
ON_CBN_SELCHANGE(IDC_BOTTOMTERRAINSET, OnSelchangeTerrainSet)
ON_BN_CLICKED(IDC_CUSTOMSIZE, OnCustomSize)
END_MESSAGE_MAP()

CFileNewDialog::CFileNewDialog(CWnd* pParent) : CDialog(IDD_FILENEW, pParent) {}

// Only binds the controls to their members. Their contents are read by hand in OnOK, so a new
// field needs a check there as well as a line here.
void CFileNewDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOPTERRAINSET, m_TopTerrainSetList);
    DDX_Control(pDX, IDC_TOPDEFAULTTILE, m_TopDefaultTileList);
    DDX_Control(pDX, IDC_BOTTOMTERRAINSET, m_BottomTerrainSetList);
    DDX_Control(pDX, IDC_BOTTOMDEFAULTTILE, m_BottomDefaultTileList);
    DDX_Control(pDX, IDC_TOPHEIGHT, m_TopHeightEdit);
    DDX_Control(pDX, IDC_BOTTOMHEIGHT, m_BottomHeightEdit);
    DDX_Control(pDX, IDC_MAPSIZE, m_MapSizeList);
    DDX_Control(pDX, IDC_CUSTOMSIZE, m_CustomSizeCheck);
    DDX_Control(pDX, IDC_CUSTOMWIDTH, m_WidthEdit);
    DDX_Control(pDX, IDC_CUSTOMHEIGHT, m_HeightEdit);
}

BOOL CFileNewDialog::OnInitDialog()
{
    V_ASSERT(m_pDoc);
    // The base call runs DoDataExchange, which attaches the list, edit and check box members to
    // their windows; using them earlier would fail.
    CDialog::OnInitDialog();
    m_MapSizeList.EnableWindow(TRUE);
    m_MapSizeList.ResetContent();
    for (const char16_t* preset : {u"Small          ( 128m x 128m )", u"Medium      ( 256m x 256m )",
                                   u"Large         ( 392m x 392m )", u"Very Large ( 512m x 512m )"})
        m_MapSizeList.AddString(preset);
    m_MapSizeList.SetCurSel(0);
    m_WidthEdit.EnableWindow(FALSE);
    m_HeightEdit.EnableWindow(FALSE);
    m_CustomSizeCheck.SetCheck(BST_UNCHECKED);
    // The sets must come first, since FillDefaultTiles works from their selection. Selecting a row
    // in code sends no CBN_SELCHANGE, so the tile lists have to be filled explicitly here.
    FillTerrainSets();
    FillDefaultTiles();
    m_TopHeightEdit.SetWindowText(u"0");
    m_BottomHeightEdit.SetWindowText(u"-30");
    m_WidthEdit.SetWindowText(u"100");
    m_HeightEdit.SetWindowText(u"100");
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CFileNewDialog::FillTerrainSets()
{
    V_ASSERT(m_pDoc);
    m_TopTerrainSetList.ResetContent();
    m_BottomTerrainSetList.ResetContent();
    if (m_pDoc == nullptr)
        return;
    // Invalid rows are skipped, so list position and table row can differ: with row 1 invalid,
    // rows 0 and 2 become the first two entries added but keep 0 and 2 as item data.
    for (uint32_t row = 0; row < m_pDoc->m_NumEditorTerrainSetDatas; ++row)
    {
        const EditorTerrainSetData& record = m_pDoc->m_pEditorTerrainSetData[row];
        if (!record.m_IsValidEntry)
            continue;
        const V_String title = m_pDoc->GetTerrainSetTitle(row);
        m_TopTerrainSetList.SetItemData(m_TopTerrainSetList.AddString(title.GetBuffer()), row);
        m_BottomTerrainSetList.SetItemData(m_BottomTerrainSetList.AddString(title.GetBuffer()), row);
    }
    m_TopTerrainSetList.SetCurSel(0);
    m_BottomTerrainSetList.SetCurSel(0);
    // "None" exists only for the bottom layer and is added after the selection above, so it is not
    // what the dialog opens on when there is a valid set.
    m_BottomTerrainSetList.SetItemData(m_BottomTerrainSetList.AddString(u"None"),
                                       static_cast<DWORD_PTR>(V_INVALID_RESOURCE_ID));
}

void CFileNewDialog::FillTileList(CComboBox& list, const TerrainSet& terrainSet)
{
    // Unused slots leave gaps: if only slots 0, 2 and 5 are in use, the three entries carry 0, 2
    // and 5. The list is not cleared here; FillDefaultTiles does that beforehand.
    for (uint32_t slot = 0; slot < TerrainSet::kNumTiles; ++slot)
    {
        const TerrainSetTile& tile = terrainSet.m_Tiles[slot];
        if (!tile.m_IsUsed)
            continue;
        V_String name;
        V_PathName(tile.m_Name.GetBuffer()).GetFileName(name, false);
        list.SetItemData(list.AddString(name.GetBuffer()), slot);
    }
    list.SetCurSel(list.GetCount() > 0 ? 0 : -1);
}

bool CFileNewDialog::LoadTerrainSet(CMedDoc& doc, uint32_t row, TerrainSet& terrainSet)
{
    const V_String* pFileName = doc.GetTerrainSetFileName(row);
    // The conditions short-circuit, so Load runs only for a row within the table that has a file
    // name.
    const bool success = row < doc.m_NumEditorTerrainSetDatas && pFileName != nullptr &&
                         terrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive);
    if (!success)
    {
        V_ASSERT(success);
        AfxMessageBox(u"TerrainSet failed to load!", MB_ICONSTOP);
    }
    return success;
}

void CFileNewDialog::FillDefaultTiles()
{
    V_ASSERT(m_pDoc);
    m_TopDefaultTileList.ResetContent();
    m_BottomDefaultTileList.ResetContent();
    if (m_pDoc == nullptr)
        return;
    const int selectedTerrainSetIndex = m_TopTerrainSetList.GetCurSel();
    const int selectedTerrainSetBottomIndex = m_BottomTerrainSetList.GetCurSel();
    V_ASSERT(selectedTerrainSetIndex != CB_ERR);
    V_ASSERT(selectedTerrainSetBottomIndex != CB_ERR);
    if (selectedTerrainSetIndex == CB_ERR || selectedTerrainSetBottomIndex == CB_ERR)
        return;
    const uint32_t topRow = static_cast<uint32_t>(m_TopTerrainSetList.GetItemData(selectedTerrainSetIndex));
    const int32_t bottomRow = FileNewSelectedData(m_BottomTerrainSetList);
    V_ASSERT(topRow < m_pDoc->m_NumEditorTerrainSetDatas);
    V_ASSERT(bottomRow == V_INVALID_RESOURCE_ID || static_cast<uint32_t>(bottomRow) < m_pDoc->m_NumEditorTerrainSetDatas);

    // A set that cannot be read leaves both tile lists empty, so OK asks for a default tile until another is chosen.
    TerrainSet topSet;
    if (!LoadTerrainSet(*m_pDoc, topRow, topSet))
        return;
    // The bottom set is loaded before either list is filled, so its failure also keeps the top
    // tiles out. "None" skips the load and leaves the bottom tile list empty, which OnOK accepts
    // because it then never looks at that list.
    TerrainSet bottomSet;
    if (bottomRow != V_INVALID_RESOURCE_ID && !LoadTerrainSet(*m_pDoc, static_cast<uint32_t>(bottomRow), bottomSet))
        return;
    FillTileList(m_TopDefaultTileList, topSet);
    if (bottomRow != V_INVALID_RESOURCE_ID)
        FillTileList(m_BottomDefaultTileList, bottomSet);
}

// Serves both set lists. A change in either one reloads both sets and puts both tile choices back
// to the first entry.
void CFileNewDialog::OnSelchangeTerrainSet()
{
    FillDefaultTiles();
}

// Keeps either the preset list or the two edits enabled, matching the check box that OnOK tests to
// decide which of them to read.
void CFileNewDialog::OnCustomSize()
{
    const bool custom = m_CustomSizeCheck.GetCheck() == BST_CHECKED;
    m_MapSizeList.EnableWindow(!custom);
    m_WidthEdit.EnableWindow(custom);
    m_HeightEdit.EnableWindow(custom);
}

// Checks the fields one after another and returns at the first bad one, leaving the dialog open.
// Members stored before that point keep their new values, which does no harm because AskNewLevel
// reads them only after IDOK, when a full pass has overwritten what it uses.
void CFileNewDialog::OnOK()
{
    V_ASSERT(m_pDoc);
    const uint32_t numSets = m_pDoc != nullptr ? m_pDoc->m_NumEditorTerrainSetDatas : 0;
    if (m_TopTerrainSetList.GetCurSel() == CB_ERR)
    {
        AfxMessageBox(u"You MUST select a terrain set!", MB_ICONSTOP);
        return;
    }
    m_ChosenTerrainSetID = static_cast<uint32_t>(FileNewSelectedData(m_TopTerrainSetList));
    V_ASSERT(m_ChosenTerrainSetID != static_cast<uint32_t>(V_INVALID_RESOURCE_ID) && m_ChosenTerrainSetID < numSets);

    if (m_TopDefaultTileList.GetCurSel() == CB_ERR)
    {
        AfxMessageBox(u"You MUST select a default tile!", MB_ICONSTOP);
        return;
    }
    m_ChosenDefaultCellIndex = FileNewSelectedData(m_TopDefaultTileList);
    V_ASSERT(m_ChosenDefaultCellIndex != V_INVALID_RESOURCE_ID &&
             m_ChosenDefaultCellIndex < static_cast<int32_t>(MAX_TEXTURES));

    if (m_BottomTerrainSetList.GetCurSel() == CB_ERR)
    {
        AfxMessageBox(u"You MUST select a terrain set!", MB_ICONSTOP);
        return;
    }
    m_ChosenBottomTerrainSetID = FileNewSelectedData(m_BottomTerrainSetList);
    V_ASSERT(m_ChosenBottomTerrainSetID == V_INVALID_RESOURCE_ID ||
             static_cast<uint32_t>(m_ChosenBottomTerrainSetID) < numSets);
    const bool hasBottom = m_ChosenBottomTerrainSetID != V_INVALID_RESOURCE_ID;
    if (hasBottom)
    {
        if (m_BottomDefaultTileList.GetCurSel() == CB_ERR)
        {
            AfxMessageBox(u"You MUST select a default tile!", MB_ICONSTOP);
            return;
        }
        m_ChosenBottomDefaultCellIndex = FileNewSelectedData(m_BottomDefaultTileList);
        V_ASSERT(m_ChosenBottomDefaultCellIndex != V_INVALID_RESOURCE_ID &&
                 m_ChosenBottomDefaultCellIndex < static_cast<int32_t>(MAX_TEXTURES));
    }

    // Empty text counts as 0, which is a valid top height; for the bottom layer the same 0 lies
    // above -10 and is refused.
    const int32_t topHeight = FileNewSignedValue(m_TopHeightEdit);
    if (topHeight < kFileNewTopHeightMin || topHeight > kFileNewTopHeightMax)
    {
        AfxMessageBox(u"Terrain initial height for the top layer must be between 0 and 50");
        return;
    }
    m_ChosenTopInitialHeight = topHeight;

    // Without a bottom layer its height edit is ignored, so out-of-range text there cannot block
    // OK.
    if (hasBottom)
    {
        const int32_t bottomHeight = FileNewSignedValue(m_BottomHeightEdit);
        if (bottomHeight < kFileNewBottomHeightMin || bottomHeight > kFileNewBottomHeightMax)
        {
            AfxMessageBox(u"Terrain initial height for the bottom layer must be between -60 and -10");
            return;
        }
        m_ChosenBottomInitialHeight = bottomHeight;
    }

    if (m_CustomSizeCheck.GetCheck() == BST_CHECKED)
    {
        const uint32_t width = FileNewUnsignedValue(m_WidthEdit);
        const uint32_t height = FileNewUnsignedValue(m_HeightEdit);
        if (height < kFileNewMinCustomSize || width < kFileNewMinCustomSize)
        {
            AfxMessageBox(IDS_CUSTOMSIZE_TOOSMALL, MB_ICONSTOP);
            return;
        }
        if (height > kFileNewMaxCustomSize || width > kFileNewMaxCustomSize)
        {
            AfxMessageBox(IDS_CUSTOMSIZE_TOOLARGE, MB_ICONSTOP);
            return;
        }
        // Both sides must be multiples of 4: 100 and 512 pass, while 130 leaves 2 and is refused.
        // The presets, 392 included, already satisfy this.
        if (width % 4 != 0 || height % 4 != 0)
        {
            AfxMessageBox(IDS_CUSTOMSIZE_NOTBY4, MB_ICONSTOP);
            return;
        }
        m_ChosenMapWidth = width;
        m_ChosenMapHeight = height;
    }
    else
    {
        const int preset = m_MapSizeList.GetCurSel();
        V_ASSERT(preset >= 0 && preset < static_cast<int>(std::size(kFileNewPresetSizes)));
        // No selection (-1) falls back to entry 0, a 128 by 128 map. A further preset needs the
        // literal 4, the size table and the list strings changed together.
        m_ChosenMapWidth = kFileNewPresetSizes[preset >= 0 && preset < 4 ? preset : 0];
        m_ChosenMapHeight = m_ChosenMapWidth;
    }
    // Closes the dialog directly instead of through CDialog::OnOK, whose extra data exchange would
    // transfer no values here.
    EndDialog(IDOK);
}

MedNewLevelSettings CFileNewDialog::GetSettings() const
{
    MedNewLevelSettings settings;
    settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = m_ChosenTerrainSetID;
    settings.m_DefaultTile[V_TERRAIN_LAYER_TOP] = static_cast<uint32_t>(m_ChosenDefaultCellIndex);
    settings.m_Height[V_TERRAIN_LAYER_TOP] = static_cast<float>(m_ChosenTopInitialHeight);
    // For "None" only the set entry is written, as V_MAX_ULONG; the bottom tile and height keep
    // whatever MedNewLevelSettings starts with.
    if (m_ChosenBottomTerrainSetID != V_INVALID_RESOURCE_ID)
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = static_cast<uint32_t>(m_ChosenBottomTerrainSetID);
        settings.m_DefaultTile[V_TERRAIN_LAYER_BOTTOM] = static_cast<uint32_t>(m_ChosenBottomDefaultCellIndex);
        settings.m_Height[V_TERRAIN_LAYER_BOTTOM] = static_cast<float>(m_ChosenBottomInitialHeight);
    }
    else
        settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = V_MAX_ULONG;
    settings.m_MapWidth = m_ChosenMapWidth;
    // The chosen map height is the second ground dimension, hence depth; the layers' elevations
    // are in m_Height.
    settings.m_MapDepth = m_ChosenMapHeight;
    return settings;
}

bool CFileNewLevelSource::AskNewLevel(MedNewLevelSettings& settings)
{
    CFileNewDialog dialog;
    dialog.m_pDoc = m_pDoc;
    // On cancel the caller's settings stay untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    settings = dialog.GetSettings();
    return true;
}
