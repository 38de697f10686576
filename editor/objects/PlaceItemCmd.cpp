/*
 * Holds the set-up and undo that the place commands share. InitPlacement must succeed before a
 * command can run, as it stores the document and draws the GUID; UndoPlacement later looks the
 * item up by that GUID.
 */
#include "editor/objects/PlaceItemCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/system/V_Assert.h"

PlaceItemCmd::PlaceItemCmd(const char16_t* name, int32_t iconIndex)
{
    m_Name = name;
    m_IconIndex = iconIndex;
}

bool PlaceItemCmd::InitPlacement(CMedDoc* pDoc, const V_Vector& position)
{
    // The second check reads through the document, so the first must come before it.
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView"))
        return false;
    m_pDoc = pDoc;
    m_Position = position;
    m_TerrainLayer = pDoc->m_CurrentTerrainLayer;
    m_GUID = pDoc->TakeNextGUID();
    return true;
}

bool PlaceItemCmd::UndoPlacement(uint32_t placeableType, const char16_t* missingItem, uintptr_t code)
{
    // Children go first because they ran after the item was made; if one fails, the item stays.
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const Editor_PlaceableManager* pManager = hub.GetPlaceableManager(placeableType);
    Editor_Placeable* pItem = pManager != nullptr ? pManager->FindItem(m_GUID) : hub.FindItem(m_GUID);
    if (!Found(pItem, missingItem))
        return false;
    // The level's walkable surfaces let go of the item's before it goes.
    if (auto* pObject = dynamic_cast<Editor_Object*>(pItem))
        pObject->FreeWalkableMesh();
    hub.DeleteItem(pItem);
    NotifyViews(PLACEABLE_HINT_PLACED, code);
    return true;
}
