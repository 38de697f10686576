/*
 * Edits the level's name, description, text resource numbers and supported game types in a dialog.
 * OnInitDialog copies the level into the dialog's members and controls, DoDataExchange moves
 * values between the two, and OnOK writes them back to the level and marks the document modified.
 * The level stays untouched until OnOK gets past its checks, so a cancel has nothing to undo. Each
 * game type's line carries its record number as item data, which ties a selection to its bit in
 * the level's mask.
 */
#include "editor/shell/LevelPropsInHouse.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/MainFrame.h"
#include "game/Level.h"

#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>

namespace
{
// Dimensions show with at most five decimals and at least one.
V_String LevelPropsDimensionText(float value)
{
    V_String text;
    text.SetDouble(value, 5);
    return text;
}

CString LevelPropsTextID(uint32_t id)
{
    V_String text;
    text.Format(u"%u", id);
    return CString(text.GetBuffer());
}

// An empty field counts as 0, the same value that stands for no text resource.
uint32_t LevelPropsTextIDValue(const CString& text)
{
    return text.IsEmpty() ? 0 : static_cast<uint32_t>(V_wcstol(text.GetString(), nullptr, 10));
}
} // namespace

IMPLEMENT_DYNAMIC(CLevelPropsInHouse, CDialog)

BEGIN_MESSAGE_MAP(CLevelPropsInHouse, CDialog)
ON_BN_CLICKED(IDC_USETEXTRESOURCES, OnUseTextResources)
ON_WM_MOVE()
END_MESSAGE_MAP()

CLevelPropsInHouse::CLevelPropsInHouse(CWnd* pParent) : CDialog(IDD_LEVELPROPS, pParent) {}

// The two ID fields are bound twice: as text for their values and as controls so that they can be
// enabled and disabled.
void CLevelPropsInHouse::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAPNAME, m_MapName);
    DDX_Text(pDX, IDC_MAPDESCRIPTION, m_MapDescription);
    DDX_Text(pDX, IDC_NAMETEXTID, m_NameTextID);
    DDX_Text(pDX, IDC_DESCRIPTIONTEXTID, m_DescriptionTextID);
    DDX_Control(pDX, IDC_MAPWIDTH, m_WidthEdit);
    DDX_Control(pDX, IDC_MAPDEPTH, m_DepthEdit);
    DDX_Control(pDX, IDC_GAMETYPES, m_GameTypeList);
    int useTextResources = m_UseTextResources;
    DDX_Check(pDX, IDC_USETEXTRESOURCES, useTextResources);
    m_UseTextResources = useTextResources;
    DDX_Control(pDX, IDC_NAMETEXTID, m_NameTextIDEdit);
    DDX_Control(pDX, IDC_DESCRIPTIONTEXTID, m_DescriptionTextIDEdit);
    DDX_Control(pDX, IDC_USETEXTRESOURCES, m_UseTextResourcesCheck);
    DDX_Control(pDX, IDC_NAMETEXTIDLABEL, m_NameTextIDLabel);
    DDX_Control(pDX, IDC_DESCRIPTIONTEXTIDLABEL, m_DescriptionTextIDLabel);
}

BOOL CLevelPropsInHouse::OnInitDialog()
{
    // The base call runs DoDataExchange once, which attaches the control members; they cannot be
    // used before it.
    CDialog::OnInitDialog();
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return TRUE;
    Level& level = pDoc->m_LevelSystem;
    // Width and depth go straight into their edits and are not read back by OnOK.
    m_WidthEdit.SetWindowText(LevelPropsDimensionText(level.GetTopLayerWidth()).GetBuffer());
    m_DepthEdit.SetWindowText(LevelPropsDimensionText(level.GetTopLayerDepth()).GetBuffer());
    m_MapName = level.m_MapName.GetBuffer();
    m_MapDescription = level.m_MapDescription.GetBuffer();

    m_GameTypeList.ResetContent();
    const uint32_t numGameTypes = std::min(pDoc->m_NumEditorMultiplayerGameModeDatas, kMaxGameTypes);
    for (uint32_t record = 0; record < numGameTypes; ++record)
    {
        const EditorMultiplayerGameModeData& gameMode = pDoc->m_pEditorMultiplayerGameModeData[record];
        if (!gameMode.m_IsValidEntry)
            continue;
        const int item = m_GameTypeList.AddString(gameMode.m_Name.GetBuffer());
        m_GameTypeList.SetItemData(item, record);
        if ((level.m_GameTypes & (1u << record)) != 0)
            m_GameTypeList.SetSel(item, TRUE);
    }

    // 0 is "no text resource" here, for OK and for the save's check alike.
    m_UseTextResources = level.m_MapNameTextID != 0 ? 1 : 0;
    m_NameTextID = LevelPropsTextID(level.m_MapNameTextID);
    m_DescriptionTextID = LevelPropsTextID(level.m_MapDescriptionTextID);
    m_NameTextIDEdit.EnableWindow(m_UseTextResources != 0);
    m_DescriptionTextIDEdit.EnableWindow(m_UseTextResources != 0);

    // Shows the members set above; any member changed after this call would not reach its control.
    UpdateData(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CLevelPropsInHouse::OnUseTextResources()
{
    // The check box's new state has to be read into the member before the edits can follow it.
    UpdateData(TRUE);
    m_NameTextIDEdit.EnableWindow(m_UseTextResources != 0);
    m_DescriptionTextIDEdit.EnableWindow(m_UseTextResources != 0);
}

void CLevelPropsInHouse::OnOK()
{
    // If the exchange fails, the dialog stays open and the level is not changed.
    if (!UpdateData(TRUE))
        return;
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return;
    Level& level = pDoc->m_LevelSystem;
    level.m_MapName = m_MapName.GetString();
    level.m_MapDescription = m_MapDescription.GetString();
    // With the box unchecked both IDs become 0, whatever the disabled edits still hold, and the
    // next OnInitDialog shows the box unchecked again.
    if (m_UseTextResources != 0)
    {
        level.m_MapNameTextID = LevelPropsTextIDValue(m_NameTextID);
        level.m_MapDescriptionTextID = LevelPropsTextIDValue(m_DescriptionTextID);
    }
    else
    {
        level.m_MapNameTextID = 0;
        level.m_MapDescriptionTextID = 0;
    }
    uint16_t gameTypes = 0;
    // Selected lines with records 0 and 3 give 1 | 8 = 9. The remainder keeps the shift within the
    // 16 bits of the mask.
    for (int item = 0; item < m_GameTypeList.GetCount(); ++item)
        if (m_GameTypeList.GetSel(item) > 0)
            gameTypes = static_cast<uint16_t>(gameTypes | (1u << (m_GameTypeList.GetItemData(item) % kMaxGameTypes)));
    level.m_GameTypes = gameTypes;
    pDoc->SetModifiedFlag(TRUE);
    EndDialog(IDOK);
}

void CLevelPropsInHouse::OnMove(int x, int y)
{
    // The dialog lies over the 3D view, so the view is asked to redraw as the dialog moves.
    CDialog::OnMove(x, y);
    RedrawMainFrameView();
}
