#include "editor/objects/ChangeObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

namespace
{
constexpr int32_t kChangeObjectIcon = 11;
// The 32-bit layout the history's limit counts, with both copies.
constexpr uint32_t kChangeObjectFixedSize = 2096;
} // namespace

ChangeObjectCmd::ChangeObjectCmd() : ChangeItemCmd(u"Change Objects", kChangeObjectIcon) {}

void ChangeObjectCmd::Init(CMedDoc* pDoc, const Editor_Object* pOldObject, const Editor_Object* pNewObject,
                           const V_Color& oldColor, const V_Color& newColor)
{
    if (!TakeCopies(pDoc, pOldObject, pNewObject))
        return;
    m_OldColor = oldColor;
    m_NewColor = newColor;
}

void ChangeObjectCmd::ForgetEngineHandle(Editor_Object& copy)
{
    copy.SetObjectDecal(nullptr);
}

bool ChangeObjectCmd::Apply(Editor_Object& from, Editor_Object& to)
{
    if (!CheckDocument(false))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    auto* pObject = dynamic_cast<Editor_Object*>(hub.FindItem(from.GetGUID()));
    if (!Found(pObject, u"pObject"))
        return false;
    const uint32_t kind = pObject->GetPlaceableType();
    const bool isPlayerKind = kind == PLACEABLE_OBJECT_TYPE_UNIT || kind == PLACEABLE_OBJECT_TYPE_BUILDING;
    const bool wasMissionSpecific = pObject->m_MissionSpecific;

    // The tiles the object made impassable are given back where the from-state stood, whatever the edit did to the
    // live object's model or footprint already.
    pObject->HandImpassabilityTo(from);
    from.ApplyImpassability(false, 0);

    const HVDECAL hObjectDecal = pObject->GetObjectDecal();
    pObject->CopyFrom(to);
    pObject->SetObjectDecal(hObjectDecal);
    // What the copy carries of the tiles is a snapshot; the object owns only what it marks below.
    pObject->ForgetImpassability();
    Found(pObject->GetModel(), u"pModel");

    const bool renamed = ChangeItemName(*m_pDoc, *pObject, from, to);
    // A rename marks the object as one a mission names; undoing the rename does not take that back.
    if (renamed)
        pObject->m_MissionSpecific = IsUndo(to) ? wasMissionSpecific : true;
    pObject->SetTint(IsUndo(to) ? m_OldColor : m_NewColor);
    if (isPlayerKind)
    {
        if (from.GetPlayer() != to.GetPlayer())
        {
            Editor_ObjectManager* pManager = hub.GetObjectTypeManager(kind);
            pManager->ChangePlayerCount(from.GetPlayer(), -1);
            pManager->ChangePlayerCount(to.GetPlayer(), 1);
        }
        pObject->UpdateTeamColor();
    }
    pObject->SetScale(pObject->GetScale());
    pObject->ApplyImpassability(true, 0);
    if (renamed)
        NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_OBJECT_RENAMED);
    return true;
}

uint32_t ChangeObjectCmd::GetMemorySize() const
{
    return kChangeObjectFixedSize + 4 * m_ChildCmds.GetSize();
}
