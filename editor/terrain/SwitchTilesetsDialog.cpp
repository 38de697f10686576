/*
 * Lets the user pick a terrain set in a combo box and one of that set's tile types in a list box,
 * and keeps both choices in the dialog's own fields. The set names come from the document;
 * choosing one reloads its tile-set file through TSTileSet and refills the list, which in turn
 * settles the default tile. OnInitDialog has to bind the two controls before anything fills them.
 */
#include "editor/terrain/SwitchTilesetsDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TileSetResources.h"
#include "editor/terrain/TSTileSet.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

BEGIN_MESSAGE_MAP(CSwitchTilesetsDialog, CDialog)
ON_CBN_CLOSEUP(IDC_TILESETTYPE, OnCloseupTilesetType)
ON_LBN_SELCHANGE(IDC_DEFAULTTILETYPE, OnSelchangeDefaultTile)
END_MESSAGE_MAP()

namespace
{
// The database lists the terrain-set files into the combo box.
class TilesetComboItems : public MedComboBoxItems
{
public:
    explicit TilesetComboItems(CComboBox& combo) : m_Combo(combo) {}
    int32_t AddString(const char16_t* text) override { return m_Combo.AddString(text); }
    int32_t SetItemData(int32_t index, uintptr_t data) override { return m_Combo.SetItemData(index, data); }

private:
    CComboBox& m_Combo;
};
} // namespace

CSwitchTilesetsDialog::CSwitchTilesetsDialog(CMedDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_SWITCHTILESETS, pParent), m_pDoc(pDoc)
{
}

BOOL CSwitchTilesetsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_TilesetCombo.SubclassDlgItem(IDC_TILESETTYPE, this);
    m_DefaultTileList.SubclassDlgItem(IDC_DEFAULTTILETYPE, this);
    // Without a document or a terrain the dialog still opens, but neither list is filled.
    if (m_pDoc == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist())
    {
        V_Assert::RaiseAndBreak(m_pDoc == nullptr ? u"m_pDoc" : u"m_pDoc->m_LevelSystem.DoesTerrainExist()",
                                V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    FillTilesetCombo();
    m_TilesetCombo.SetCurSel(0);
    CString name;
    if (m_TilesetCombo.GetCount() > 0)
        m_TilesetCombo.GetLBText(0, name);
    m_TilesetName = name.GetString();
    // SetCurSel sends no notification, so the first set's types are loaded here directly.
    FillDefaultTileList(m_TilesetName);
    CenterWindow();
    return TRUE;
}

void CSwitchTilesetsDialog::FillTilesetCombo()
{
    m_TilesetCombo.ResetContent();
    TilesetComboItems items(m_TilesetCombo);
    m_pDoc->LoadTerrainSetFileNames(&items);
}

void CSwitchTilesetsDialog::FillDefaultTileList(const V_String& tilesetName)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_DefaultTileList.ResetContent();
    TSTileSet tileSet;
    V_CopyList<TSTileType> types;
    types.Init(128, 128);
    if (!tileSet.Load(V_PathName(tilesetName.GetBuffer()), types, nullptr))
        return;
    for (auto* node = types.GetHeadNode(); node != nullptr; node = node->next)
    {
        const int item = m_DefaultTileList.AddString(node->element.m_Name.GetBuffer());
        // AddString returns where the item landed, so the number stays with its name wherever the
        // list places it. The cast to uint8_t keeps a negative type from being sign-extended: -56
        // is stored as 200.
        m_DefaultTileList.SetItemData(item, static_cast<uint8_t>(node->element.m_Type));
    }
    m_DefaultTileList.SetCurSel(0);
    if (m_DefaultTileList.GetCount() > 0)
        m_DefaultTileType = static_cast<uint8_t>(m_DefaultTileList.GetItemData(0));
}

// Closing the drop-down reloads the set even when the choice is the same, so a successful load
// puts the default tile back to the list's first item.
void CSwitchTilesetsDialog::OnCloseupTilesetType()
{
    const int selected = m_TilesetCombo.GetCurSel();
    CString name;
    if (selected != CB_ERR)
        m_TilesetCombo.GetLBText(selected, name);
    m_TilesetName = name.GetString();
    FillDefaultTileList(m_TilesetName);
}

void CSwitchTilesetsDialog::OnSelchangeDefaultTile()
{
    const int selected = m_DefaultTileList.GetCurSel();
    if (selected != LB_ERR)
        m_DefaultTileType = static_cast<uint8_t>(m_DefaultTileList.GetItemData(selected));
}
