/*
 * Lets the user pair each used tile of a source tileset with a tile of the target tileset. Rebuild
 * loads both sets into the entry lists and creates one row of controls per source entry, so the
 * document, tileset IDs and names must be set before it runs. UpdateButtons offers Finish once
 * each row has a choice. OnWizardFinish then turns the names shown in the rows back into entries
 * and leaves the byte pairs in the property sheet.
 */
#include "editor/terrain/SwitchTilesetsWizard.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TileSetResources.h"

#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// Shared by the arrows of all rows, since nothing here looks an arrow up by ID.
constexpr UINT kArrowID = 0xFFFF;

void SwitchTilesetPageAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The rectangle of a control of the page, in the page's client coordinates.
CRect ControlRect(CWnd& page, UINT id)
{
    CRect rect;
    if (CWnd* pControl = page.GetDlgItem(static_cast<int>(id)))
    {
        // Window rectangles come in screen coordinates, but the row controls are created as
        // children and need client ones.
        pControl->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
    }
    return rect;
}

// The used entries of a set, in entry order.
void AppendUsedEntries(const TerrainSet& terrainSet, V_CopyList<TerrainSetTile>& entries)
{
    for (const TerrainSetTile& tile : terrainSet.m_Tiles)
        if (tile.m_IsUsed)
            entries.AddTail(tile);
}

// The first entry of that name, whatever the letters' case.
const TerrainSetTile* FindEntry(const V_CopyList<TerrainSetTile>& entries, const CString& text)
{
    V_String name;
    name = text.GetString();
    for (auto* node = entries.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element.m_Name.Compare(name, false) == 0)
            return &node->element;
    return nullptr;
}

// What the terrain stores per cell: the low byte of the entry's second value.
uint8_t TileType(const TerrainSetTile& entry)
{
    // An index of 259 (0x103) is stored as 3, so indices 256 apart give the same type.
    return static_cast<uint8_t>(entry.m_Index & 0xFFu);
}
} // namespace

// The combos are created at run time with IDs that depend on the row count, so the range spans all
// 16-bit IDs instead of naming each one.
BEGIN_MESSAGE_MAP(CSwitchTilesetPage2, CPropertyPage)
ON_CONTROL_RANGE(CBN_SELCHANGE, 0, 0xFFFF, OnSelchangeMapping)
END_MESSAGE_MAP()

CSwitchTilesetPage2::CSwitchTilesetPage2() : CPropertyPage(IDD_SWITCHTILESETPAGE2)
{
    m_SourceEntries.Init(128, 128);
    m_TargetEntries.Init(128, 128);
}

CSwitchTilesetPage2::~CSwitchTilesetPage2()
{
    DeleteMappingRows();
}

BOOL CSwitchTilesetPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    Rebuild();
    // The first load has just happened; clearing the flag keeps OnSetActive from repeating it when
    // the page is first shown.
    m_bRebuild = false;
    CenterWindow();
    return TRUE;
}

BOOL CSwitchTilesetPage2::OnSetActive()
{
    if (m_bRebuild)
    {
        Rebuild();
        m_bRebuild = false;
    }
    // The wizard buttons belong to the sheet and are shared with its other pages, so they are set
    // again on each activation.
    UpdateButtons();
    return CPropertyPage::OnSetActive();
}

void CSwitchTilesetPage2::OnSelchangeMapping(UINT)
{
    UpdateButtons();
}

void CSwitchTilesetPage2::Rebuild()
{
    // The assert names the first missing input, and the page keeps its present lists and rows.
    if (m_pDoc == nullptr || m_SourceTilesetName.IsEmpty() || m_TargetTilesetName.IsEmpty())
    {
        SwitchTilesetPageAssert(m_pDoc == nullptr               ? u"pDoc"
                                : m_SourceTilesetName.IsEmpty() ? u"!m_SourceTilesetName.IsEmpty()"
                                                                : u"!m_TargetTilesetName.IsEmpty()",
                                __LINE__);
        return;
    }
    m_SourceEntries.Clear();
    m_TargetEntries.Clear();
    SetDlgItemText(static_cast<int>(IDC_SOURCETILESET), m_SourceTilesetName.GetBuffer());
    SetDlgItemText(static_cast<int>(IDC_TARGETTILESETNAME), m_TargetTilesetName.GetBuffer());

    TerrainSet source;
    if (!CSwitchTilesetsPropertySheet::LoadTerrainSet(*m_pDoc, m_SourceTilesetID, source))
    {
        AfxMessageBox(u"Source TerrainSet failed to load!", MB_OK | MB_ICONERROR);
        return;
    }
    AppendUsedEntries(source, m_SourceEntries);
    TerrainSet target;
    if (!CSwitchTilesetsPropertySheet::LoadTerrainSet(*m_pDoc, m_TargetTilesetID, target))
    {
        AfxMessageBox(u"Target TerrainSet failed to load!", MB_OK | MB_ICONERROR);
        return;
    }
    AppendUsedEntries(target, m_TargetEntries);
    // Both lists must be filled by now: source entries become the rows, target entries the choices
    // in each combo.
    BuildMappingRows();
    // Selecting an item from code sends no CBN_SELCHANGE, so the preselected rows have to be
    // checked here.
    UpdateButtons();
}

void CSwitchTilesetPage2::DeleteMappingRows()
{
    // Also called from the destructor, when the page's window and its children may already be
    // gone; the handle test skips those controls.
    for (TilesetMappingRow& row : m_MappingRows)
        for (CWnd* pControl : {static_cast<CWnd*>(row.m_pEdit.get()), static_cast<CWnd*>(row.m_pStatic.get()),
                               static_cast<CWnd*>(row.m_pCombo.get())})
            if (pControl != nullptr && pControl->GetSafeHwnd() != nullptr)
                pControl->DestroyWindow();
    m_MappingRows.clear();
}

// Rows line up under the two name fields, inside the mapping group; each is as tall as a name field.
void CSwitchTilesetPage2::BuildMappingRows()
{
    // Control IDs start again at 1 for the first row, so the old controls must go first.
    DeleteMappingRows();
    const CRect group = ControlRect(*this, IDC_MAPPINGGROUP);
    const CRect sourceName = ControlRect(*this, IDC_SOURCETILESET);
    const CRect targetName = ControlRect(*this, IDC_TARGETTILESETNAME);
    CRect sourceClient;
    if (CWnd* pSourceName = GetDlgItem(static_cast<int>(IDC_SOURCETILESET)))
        pSourceName->GetClientRect(&sourceClient);
    // The client area leaves out the frame, so a border is added on both sides: a client height of
    // 16 with a border of 1 gives 18.
    const int height = sourceClient.Height() + 2 * ::GetSystemMetrics(SM_CYBORDER);
    const int width = sourceClient.Width() + 2 * ::GetSystemMetrics(SM_CXBORDER);
    const float groupWidth = static_cast<float>(group.Width());
    // Two percent of the group's width, rounded to whole pixels: with left 10 and width 300 the
    // edge falls at 16 and the margin is 6.
    const int margin = static_cast<int>(std::lround(static_cast<float>(group.left) + 0.02f * groupWidth)) - group.left;
    const int rightMargin =
        group.right - static_cast<int>(std::lround(static_cast<float>(group.right) - 0.02f * groupWidth));
    // A tenth of the way down the group: top 40 and height 200 give 60.
    const int top =
        static_cast<int>(std::lround(static_cast<float>(group.top) + 0.1f * static_cast<float>(group.Height())));
    CFont* pFont = GetFont();

    uint32_t i = 0;
    for (auto* node = m_SourceEntries.GetHeadNode(); node != nullptr; node = node->next, ++i)
    {
        // With top 60, height 18 and margin 6, rows 0, 1 and 2 start at 60, 84 and 108.
        const int y = top + static_cast<int>(i) * (height + margin);
        TilesetMappingRow row;
        row.m_pEdit = std::make_unique<CEdit>();
        // Keeps the right edge of the name field above but is one margin narrower. The IDs 3 * i +
        // 1 here and 3 * i + 3 for the combo never meet: row 0 has 1 and 3, row 1 has 4 and 6.
        row.m_pEdit->CreateEx(WS_EX_CLIENTEDGE, u"EDIT", node->element.m_Name.GetBuffer(),
                              WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL,
                              CRect(sourceName.right - width + margin, y, sourceName.right, y + height), this,
                              3 * i + 1);
        row.m_pStatic = std::make_unique<CStatic>();
        row.m_pStatic->Create(u"->", WS_CHILD | WS_VISIBLE | SS_CENTER,
                              CRect(sourceName.right, y, targetName.left, y + height), this, kArrowID);
        row.m_pCombo = std::make_unique<CComboBox>();
        row.m_pCombo->CreateEx(
            WS_EX_CLIENTEDGE, u"COMBOBOX", u"",
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_SORT | CBS_DROPDOWNLIST,
            CRect(targetName.left, y, targetName.left + width - rightMargin, y + height), this, 3 * i + 3);
        // Controls created at run time do not take over the dialog's font by themselves.
        for (CWnd* pControl : {static_cast<CWnd*>(row.m_pEdit.get()), static_cast<CWnd*>(row.m_pStatic.get()),
                               static_cast<CWnd*>(row.m_pCombo.get())})
            pControl->SetFont(pFont);
        // Stored before the combo is filled, because FillTargetCombo finds the row by its index in
        // m_MappingRows.
        m_MappingRows.push_back(std::move(row));
        FillTargetCombo(i);
    }
}

void CSwitchTilesetPage2::FillTargetCombo(uint32_t row)
{
    if (row >= m_MappingRows.size() || m_MappingRows[row].m_pCombo == nullptr)
        return;
    CComboBox& combo = *m_MappingRows[row].m_pCombo;
    combo.ResetContent();
    uint32_t position = 0;
    for (auto* node = m_TargetEntries.GetHeadNode(); node != nullptr; node = node->next, ++position)
    {
        const int item = combo.AddString(node->element.m_Name.GetBuffer());
        combo.SetItemData(item, position);
        // The first guess pairs entries by position: row 2 picks the third used target entry. The
        // combo sorts its items, so the index from AddString is selected, not the position. If the
        // target has fewer entries, the later rows start without a choice and Finish stays
        // disabled.
        if (position == row)
            combo.SetCurSel(item);
    }
}

void CSwitchTilesetPage2::UpdateButtons()
{
    // One row without a choice is enough to disable Finish; with no rows at all the page counts as
    // complete.
    bool complete = true;
    for (const TilesetMappingRow& row : m_MappingRows)
        complete = complete && row.m_pCombo != nullptr && row.m_pCombo->GetCurSel() != CB_ERR;
    if (CPropertySheet* pSheet = GetSheet())
        pSheet->SetWizardButtons(PSWIZB_BACK | (complete ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH));
}

BOOL CSwitchTilesetPage2::OnWizardFinish()
{
    // The cast is unchecked, so this page may only be hosted by a CSwitchTilesetsPropertySheet.
    auto* pSheet = static_cast<CSwitchTilesetsPropertySheet*>(GetSheet());
    if (pSheet == nullptr)
    {
        SwitchTilesetPageAssert(u"pSheet", __LINE__);
        return FALSE;
    }
    pSheet->m_TargetTerrainSetID = m_TargetTilesetID;
    // Emptied first, so that finishing again does not append to earlier pairs.
    pSheet->m_TileTypeMapping.Clear();
    for (const TilesetMappingRow& row : m_MappingRows)
    {
        // A row that cannot be read is reported and left out; the remaining rows are still mapped.
        if (row.m_pEdit == nullptr || row.m_pCombo == nullptr || row.m_pCombo->GetCurSel() == CB_ERR)
        {
            SwitchTilesetPageAssert(row.m_pEdit == nullptr    ? u"pControl->m_pEdit"
                                    : row.m_pCombo == nullptr ? u"pControl->m_pCombo"
                                                              : u"pControl->m_pCombo->GetCurSel() != CB_ERR",
                                    __LINE__);
            continue;
        }
        CString sourceName;
        row.m_pEdit->GetWindowText(sourceName);
        CString targetName;
        // The item index follows the combo's sorted order, not that of m_TargetEntries, so the
        // entry is found again by its text.
        row.m_pCombo->GetLBText(row.m_pCombo->GetCurSel(), targetName);
        const TerrainSetTile* pSource = FindEntry(m_SourceEntries, sourceName);
        const TerrainSetTile* pTarget = FindEntry(m_TargetEntries, targetName);
        if (pSource == nullptr || pTarget == nullptr)
        {
            SwitchTilesetPageAssert(u"pTileKey", __LINE__);
            continue;
        }
        pSheet->m_TileTypeMapping.AddTail(TileTypeMapping{TileType(*pSource), TileType(*pTarget)});
    }
    // Comes last, so the sheet holds the target ID and the mapping before the wizard is allowed to
    // end.
    return CPropertyPage::OnWizardFinish();
}
