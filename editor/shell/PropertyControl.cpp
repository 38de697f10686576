/*
 * Keeps the rows of a property grid by slot and turns a finished in-place edit into a change of
 * the active document. The tree's changed hook passes the old and new text to ApplyEditedValue,
 * which drops an unchanged text, finds the row's slot, clamps the text by that slot's rule and
 * picks an applier by edit mode and selection size. The slot table is the shared state: a row
 * missing from it can be neither clamped nor applied. Record and ShowChange serve the appliers,
 * the first by grouping commands into one history step, the second by refreshing the views.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_Placeable.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_WideChar.h"

#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cfloat>
#include <climits>

IMPLEMENT_DYNAMIC(CPropertyControl, COXPropertyTree)

BEGIN_MESSAGE_MAP(CPropertyControl, COXPropertyTree)
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CPropertyControl::CPropertyControl() = default;

V_String CPropertyControl::TextOf(const char16_t* text)
{
    // Typed text is no format.
    V_String result;
    result = text != nullptr ? text : u"";
    return result;
}

PropertySlot CPropertyControl::SlotOf(HPROPERTY row) const
{
    // Empty slots hold null too, so without this test a null row would match the first empty slot
    // and pass for that kind of property.
    if (row == nullptr)
        return PROPERTY_SLOT_NONE;
    for (uint32_t slot = 0; slot < PROPERTY_SLOT_COUNT; ++slot)
        if (m_Slots[slot] == row)
            return static_cast<PropertySlot>(slot);
    return PROPERTY_SLOT_NONE;
}

// Makes the row on first demand and hands back the same handle afterwards, so a caller can refill
// the grid without inserting doubles.
HPROPERTY CPropertyControl::EnsureRow(PropertySlot slot, const char16_t* label, const char16_t* initial,
                                      const char16_t* description, const char16_t* category, CWnd* pEditor)
{
    if (slot >= PROPERTY_SLOT_COUNT)
        return nullptr;
    if (m_Slots[slot] == nullptr)
        m_Slots[slot] = InsertProperty(label, initial, description, category, pEditor);
    return m_Slots[slot];
}

void CPropertyControl::DeleteRow(PropertySlot slot)
{
    if (slot >= PROPERTY_SLOT_COUNT || m_Slots[slot] == nullptr)
        return;
    DeleteProperty(m_Slots[slot]);
    // The handle is dead once the property is deleted. Emptying the slot stops SlotOf and GetRow
    // from using it and lets EnsureRow insert a new row.
    m_Slots[slot] = nullptr;
}

void CPropertyControl::ClearRows()
{
    for (uint32_t slot = 0; slot < PROPERTY_SLOT_COUNT; ++slot)
        DeleteRow(static_cast<PropertySlot>(slot));
}

void CPropertyControl::SetRowText(PropertySlot slot, const V_String& text)
{
    const HPROPERTY row = GetRow(slot);
    if (row != nullptr)
        SetPropertyValue(row, text.GetBuffer());
}

V_String CPropertyControl::GetRowText(PropertySlot slot) const
{
    const HPROPERTY row = GetRow(slot);
    return row != nullptr ? TextOf(GetPropertyValue(row).GetString()) : V_String();
}

void CPropertyControl::EndEdit()
{
    const HPROPERTY row = GetEditProperty();
    // A row of none of the slots keeps its edit open.
    if (row == nullptr || !IsKnownRow(row))
        return;
    EndEditMode(TRUE);
}

BOOL CPropertyControl::OnPropertyChanged(HPROPERTY hProperty, LPCTSTR lpszOldValue, LPCTSTR lpszNewValue)
{
    return ApplyEditedValue(hProperty, TextOf(lpszOldValue), TextOf(lpszNewValue));
}

BOOL CPropertyControl::ApplyEditedValue(HPROPERTY row, const V_String& oldText, const V_String& newText)
{
    // Compared before clamping, so an edit that only clamps back to the old value still goes on to
    // the applier. With "9" in the Player row, typing "12" differs from the old text, becomes "9"
    // and is applied.
    if (newText.GetSize() == oldText.GetSize() && newText == oldText)
        return FALSE;
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return FALSE;
    const PropertySlot slot = SlotOf(row);
    if (slot == PROPERTY_SLOT_NONE)
        return FALSE;
    V_String text = newText;
    ClampValue(text, row);
    switch (pDoc->m_EditMode)
    {
    case EDITMODE_TERRAIN:
        ApplySlopeNodeProperty(slot, text);
        break;
    case EDITMODE_CAMERAS:
        ApplyCameraProperty(slot, text);
        break;
    case EDITMODE_OBJECTS:
    {
        const uint32_t count = pDoc->m_EditorObjectManager.GetSelectedItems().GetSize();
        if (count > 1)
            ApplyItemsProperty(slot, text);
        else if (count == 1)
            ApplyItemProperty(slot, text);
        break;
    }
    case EDITMODE_MARKERS:
    {
        V_PointerList<Editor_Placeable>& selected = pDoc->m_MarkerManager.GetSelectedItems();
        // A town grid picked is the only item of the selection.
        const bool gridPicked = selected.GetSize() == 1 && selected.GetHeadNode()->element->GetPlaceableType() ==
                                                               PLACEABLE_OBJECT_TYPE_NEXUS_GRID;
        // The grid test has to precede the size tests, because a picked grid also has a selection
        // size of 1 and would otherwise reach ApplyMarkerProperty.
        if (gridPicked)
            ApplyNexusGridProperty(slot, text);
        else if (selected.GetSize() > 1)
            ApplyMarkersProperty(slot, text);
        else if (selected.GetSize() == 1)
            ApplyMarkerProperty(slot, text);
        break;
    }
    case EDITMODE_LIGHTS:
        if (pDoc->m_LightManager.GetSelectedItems().GetSize() >= 2)
            ApplyLightsProperty(slot, text);
        else
            ApplyLightProperty(slot, text);
        break;
    case EDITMODE_SOUNDS:
    {
        const uint32_t count = pDoc->m_SoundManager.GetSelectedItems().GetSize();
        if (count > 1)
            ApplySoundsProperty(slot, text);
        else if (count == 1)
            ApplySoundProperty(slot, text);
        break;
    }
    case EDITMODE_TRAPS:
    {
        const V_PointerList<Editor_Placeable>& selected = pDoc->m_TrapManager.GetSelectedItems();
        if (selected.GetSize() != 1)
            break;
        if (selected.GetHeadNode()->element->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_TRAP)
            ApplyTrapProperty(slot, text);
        else
            ApplyTrapEntityProperty(slot, text);
        break;
    }
    default:
        break;
    }
    return FALSE;
}

bool CPropertyControl::IsDefaultHitpoints(const V_String& text)
{
    // Only the first seven characters count, so "Default (250)" passes as well as "Default". The
    // size test keeps shorter texts out of the comparison.
    return text.GetSize() >= 7 && V_wcsncmp(text.GetBuffer(), u"Default", 7) == 0;
}

V_String CPropertyControl::FloatText(double value)
{
    V_String text;
    text.SetDouble(value, 5);
    return text;
}

V_String CPropertyControl::UnsignedText(uint32_t value)
{
    V_String text;
    text.Format(u"%u", value);
    return text;
}

namespace
{
enum class ClampKind
{
    None,
    Float,
    Integer,
    Hitpoints
};

struct ClampRule
{
    ClampKind kind = ClampKind::None;
    double low = 0.0;
    double high = 0.0;
};

ClampRule RuleOf(PropertySlot slot, const PropertyRange& range)
{
    switch (slot)
    {
    case PROPERTY_POS_X:
        // A terrain of no tiles gives a maximum of -1, and a document without a top terrain layer
        // gives 0; raising it to at least 0 keeps the range from turning inside out.
        return {ClampKind::Float, 0.0, std::max(range.maxX, 0.0f)};
    case PROPERTY_POS_Y:
        return {ClampKind::Float, 0.0, std::max(range.maxY, 0.0f)};
    case PROPERTY_POS_Z:
        return {ClampKind::Float, -1000.0, 1000.0};
    case PROPERTY_ROT_X:
    case PROPERTY_ROT_Y:
    case PROPERTY_ROT_Z:
    case PROPERTY_SCALE_X:
    case PROPERTY_SCALE_Y:
    case PROPERTY_SCALE_Z:
        return {ClampKind::Float, -180.0, 180.0};
    case PROPERTY_HITPOINTS:
        return {ClampKind::Hitpoints, 0.0, static_cast<double>(INT32_MAX)};
    case PROPERTY_FIRE_DAMAGE:
        return {ClampKind::Float, 0.0, static_cast<double>(FLT_MAX)};
    case PROPERTY_PLAYER:
        return {ClampKind::Integer, 0.0, 9.0};
    case PROPERTY_RESOURCE_QUANTITY:
        return {ClampKind::Integer, 0.0, static_cast<double>(UINT32_MAX)};
    case PROPERTY_OPACITY:
        return {ClampKind::Float, 0.0, 1.0};
    case PROPERTY_PRIORITY:
        return {ClampKind::Integer, 0.0, 100.0};
    case PROPERTY_RADIUS:
        return {ClampKind::Float, 0.0, 64.0};
    case PROPERTY_CONSTANT_ATTENUATION:
        return {ClampKind::Float, 0.0, 10.0};
    case PROPERTY_LINEAR_ATTENUATION:
        return {ClampKind::Float, 0.0, 5.0};
    case PROPERTY_QUADRATIC_ATTENUATION:
        return {ClampKind::Float, 0.0, 1.0};
    case PROPERTY_INTENSITY:
        return {ClampKind::Float, -10.0, 10.0};
    case PROPERTY_VOLUME:
        return {ClampKind::Float, 0.0, 1.0};
    case PROPERTY_MINIMUM_RANGE:
        // The same slot carries two scales: -1 to 0 in terrain mode and 10 to 50 elsewhere, so an
        // entered 5 becomes 0 in the first and 10 in the second.
        return range.terrainMode ? ClampRule{ClampKind::Float, -1.0, 0.0} : ClampRule{ClampKind::Float, 10.0, 50.0};
    case PROPERTY_MAXIMUM_RANGE:
        return range.terrainMode ? ClampRule{ClampKind::Float, 0.0, 1.0} : ClampRule{ClampKind::Float, 20.0, 100.0};
    case PROPERTY_MAX_CREATURES:
        return {ClampKind::Integer, 0.0, 50.0};
    case PROPERTY_AMPLITUDE:
        return {ClampKind::Float, 0.0, 2.5};
    case PROPERTY_SLOPE_ANGLE:
        return {ClampKind::Float, -75.0, 75.0};
    case PROPERTY_WIDTH:
        return {ClampKind::Float, 1.0, 50.0};
    default:
        return {};
    }
}

// Signed, as typed; an unreadable or empty text is 0 and a huge one its sign's limit.
long long ReadInteger(const V_String& text)
{
    if (text.GetSize() == 0)
        return 0;
    return V_wcstol(text.GetBuffer(), nullptr, 10);
}
} // namespace

void CPropertyControl::ClampValue(V_String& text, PropertySlot slot, const PropertyRange& range)
{
    const ClampRule rule = RuleOf(slot, range);
    switch (rule.kind)
    {
    case ClampKind::None:
        return;
    case ClampKind::Float:
    {
        // The text is rewritten even when it is in range, so the row ends up in FloatText's form.
        // For Opacity, "3" is cut to 1, "-2" rises to 0 and "abc" reads as 0.
        const double value = text.GetSize() != 0 ? V_wcstod(text.GetBuffer(), nullptr) : 0.0;
        // Not a number counts as the lower bound.
        const double clamped = value >= rule.low ? std::min(value, rule.high) : rule.low;
        text = FloatText(clamped);
        return;
    }
    case ClampKind::Hitpoints:
        // Tested before any number is read, since "Default (250)" would read as 0 and become an
        // override of zero hitpoints.
        if (IsDefaultHitpoints(text))
            return;
        // The override's lower bound is the type's default.
        if (ReadInteger(text) < 0)
        {
            text = u"Default";
            return;
        }
        [[fallthrough]];
    case ClampKind::Integer:
    {
        const long long value = ReadInteger(text);
        const auto low = static_cast<long long>(rule.low);
        const auto high = static_cast<long long>(rule.high);
        // The cast cannot wrap, because each integer rule has a low of 0 and a high within 32
        // unsigned bits. A rule with a negative low would need another way of writing the text.
        text = UnsignedText(static_cast<uint32_t>(std::clamp(value, low, high)));
        return;
    }
    }
}

void CPropertyControl::ClampValue(V_String& text, HPROPERTY row) const
{
    // Without an active document or a top terrain layer the maxima stay 0, so an x or y position
    // clamps to 0.
    PropertyRange range;
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc != nullptr)
    {
        range.terrainMode = pDoc->m_EditMode == EDITMODE_TERRAIN;
        if (const V_Terrain* pTerrain = pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP))
        {
            // Positions run from 0 to the tile count less one: 256 tiles give a maximum of 255.
            // The count becomes a float before the subtraction, so a count of 0 gives -1 and does
            // not wrap.
            range.maxX = static_cast<float>(pTerrain->GetNumTilesAcross()) - 1.0f;
            range.maxY = static_cast<float>(pTerrain->GetNumTilesDeep()) - 1.0f;
        }
    }
    ClampValue(text, SlotOf(row), range);
}

void CPropertyControl::Record(CMedDoc& doc, UndoableCmd* pCmd, bool& grouped)
{
    // The flag goes in as "add to the current step" and is raised only when the document reports
    // success. For three items the calls pass false, true, true; if the first fails, the second
    // still passes false and opens the step.
    if (doc.ExecuteCommand(pCmd, grouped))
        grouped = true;
}

void CPropertyControl::ApplyToSelection(CMedDoc& doc, V_PointerList<Editor_Placeable>& selection, PropertySlot slot,
                                        const V_String& text, ItemApplier apply, bool walk, uintptr_t viewCode)
{
    SetRowText(slot, text);
    bool grouped = false;
    // The next node is read after the applier returns, so an applier must not take its item out of
    // the selection. Items handled before a refusal keep their change.
    for (auto* pNode = walk ? selection.GetHeadNode() : nullptr; pNode != nullptr; pNode = pNode->next)
        if (!(this->*apply)(doc, *pNode->element, slot, text, grouped))
            break;
    ShowChange(doc, viewCode);
}

void CPropertyControl::ShowChange(CMedDoc& doc, uintptr_t viewCode)
{
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
    // The raster view is named as the sender, so MFC skips it; its redraw was requested above. The
    // code travels in the hint pointer itself and must be cast back to a number, never
    // dereferenced.
    if (viewCode != 0)
        doc.UpdateAllViews(doc.m_pRasterView, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(viewCode));
}

BOOL CPropertyControl::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void CPropertyControl::OnSetFocus(CWnd* pOldWnd)
{
    V_TRACE(u"FOCUS: Property Control GAINED focus.", u"CPropertyControl::OnSetFocus");
    COXPropertyTree::OnSetFocus(pOldWnd);
}

void CPropertyControl::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    V_TRACE(u"ACTIVATE: Property Control has GAINED active window status.", u"CPropertyControl::OnActivate");
    COXPropertyTree::OnActivate(nState, pWndOther, bMinimized);
}
