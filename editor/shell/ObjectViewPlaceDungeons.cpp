// The objects panel's Dungeons group: the combo of dungeon names and the current dungeon, and New, Edit and Delete.

#include "editor/shell/ObjectViewPlace.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DeleteDungeonCmd.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/ObjectPanelResources.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// What the hub answers when it is asked to make a dungeon.
constexpr uint32_t kDungeonNameMissing = 0;
constexpr uint32_t kDungeonNameTaken = 1;
constexpr uint32_t kDungeonCreated = 2;

// With CB_ERR, which GetCurSel returns when nothing is selected, the result is an empty string and
// GetLBText is never called.
V_String ComboText(const CComboBox& combo, int item)
{
    CString text;
    if (item != CB_ERR)
        combo.GetLBText(item, text);
    V_String name;
    name = text.GetString();
    return name;
}

// The dungeon the combo has made current; null without a document or one.
Editor_Dungeon* CurrentDungeonOf(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
        return nullptr;
    Editor_DungeonManager& dungeons = pDoc->m_EditorObjectManager.m_DungeonManager;
    return dungeons.FindDungeon(dungeons.m_CurrentDungeon);
}
} // namespace

// The combo holds names and no GUIDs, so the selected text is looked up by name, which relies on
// names being unique. On failure the current dungeon stays as it was; the assertion text tells the
// callers apart.
bool CObjectViewPlace::MakeNamedDungeonCurrent(const char16_t* assertion)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return false;
    Editor_DungeonManager& dungeons = pDoc->m_EditorObjectManager.m_DungeonManager;
    const Editor_Dungeon* pDungeon = dungeons.FindDungeonByName(ComboText(m_DungeonCombo, m_DungeonCombo.GetCurSel()));
    if (pDungeon == nullptr)
    {
        V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The GUID is kept rather than the pointer, so CurrentDungeonOf looks the dungeon up afresh on
    // each use.
    dungeons.m_CurrentDungeon = pDungeon->m_DungeonGUID;
    return true;
}

// Rebuilds the combo from the manager's list and makes its first entry current, so after a rename
// or a delete the current dungeon is the one at index 0.
void CObjectViewPlace::FillDungeonCombo()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_DungeonCombo.GetSafeHwnd() == nullptr)
        return;
    m_DungeonCombo.ResetContent();
    const V_PointerList<Editor_Dungeon>& list = pDoc->m_EditorObjectManager.m_DungeonManager.GetDungeons();
    if (list.IsEmpty())
        return;
    for (auto* node = list.GetHeadNode(); node != nullptr; node = node->next)
        m_DungeonCombo.AddString(node->element->m_Name.GetBuffer());
    // SetCurSel sends no CBN_SELCHANGE, so OnSelchangeDungeon does not run and the current dungeon
    // has to be set here.
    m_DungeonCombo.SetCurSel(0);
    MakeNamedDungeonCurrent(u"pCurrentlySelectedDungeon");
}

void CObjectViewPlace::OnSelchangeDungeon()
{
    MakeNamedDungeonCurrent(u"pNewlyCreatedDungeon");
}

void CObjectViewPlace::OnNewDungeon()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // The dialog is a member shared with OnEditDungeon and would otherwise open with the last name
    // in it.
    m_NameDialog.m_Name.Empty();
    if (m_NameDialog.DoModal() != IDOK)
        return;
    V_String name;
    name = m_NameDialog.m_Name.GetString();
    switch (pDoc->m_EditorObjectManager.AddDungeon(name))
    {
    case kDungeonCreated:
        // AddString returns the place the name really got, which need not be the end if the combo
        // sorts.
        m_DungeonCombo.SetCurSel(m_DungeonCombo.AddString(name.GetBuffer()));
        MakeNamedDungeonCurrent(u"pNewlyCreatedDungeon");
        break;
    case kDungeonNameMissing:
        AfxMessageBox(u"Please enter a name for the new dungeon.", MB_OK | MB_ICONERROR);
        break;
    case kDungeonNameTaken:
        AfxMessageBox(u"This name is already in use, please try again.", MB_OK | MB_ICONERROR);
        break;
    default:
        AfxMessageBox(u"Error!", MB_OK | MB_ICONERROR);
        break;
    }
}

void CObjectViewPlace::OnEditDungeon()
{
    // CurrentDungeonOf answers null for a null document, so past the next check pDoc is valid too.
    CMedDoc* pDoc = GetMedDocument();
    Editor_Dungeon* pDungeon = CurrentDungeonOf(pDoc);
    if (pDungeon == nullptr)
        return;
    m_NameDialog.SetName(pDungeon->m_Name);
    if (m_NameDialog.DoModal() != IDOK)
        return;
    V_String name;
    name = m_NameDialog.m_Name.GetString();
    // Its own name again is no clash.
    const Editor_Dungeon* pNamed = pDoc->m_EditorObjectManager.m_DungeonManager.FindDungeonByName(name);
    // The dialog can come back with the name unchanged; the lookup then finds pDungeon itself and
    // the rename goes on. Another dungeon's name stops it before anything is written.
    if (pNamed != nullptr && pNamed != pDungeon)
    {
        MessageBox(u"This name is already taken", nullptr, MB_OK);
        return;
    }
    pDungeon->m_Name = name;
    // The combo keeps copies of the names, so a rename shows only after a refill.
    FillDungeonCombo();
}

void CObjectViewPlace::OnDeleteDungeon()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_Dungeon* pDungeon = CurrentDungeonOf(pDoc);
    if (pDungeon == nullptr)
        return;
    auto* pCmd = V_NewObject<DeleteDungeonCmd>(V_THIS_FILE, __LINE__);
    // A command whose Init fails never reaches the document, so it is freed here; once executed it
    // is not touched again in this method.
    if (!pCmd->Init(pDoc, *pDungeon))
    {
        V_DeleteObject(pCmd);
        return;
    }
    pDoc->ExecuteCommand(pCmd, false);
    FillDungeonCombo();
}
