#pragma once
// The grid of the Properties bar: one row slot per kind of property, the end of an in-place edit, and the appliers
// that turn an edited value into the current edit mode's command. A value reaches the level only through here:
// the edit ends, the text is compared with the old one, brought into the row's range and handed to the applier of
// the mode and the size of its selection.

#include "mfc/Mfc.h"
#include "mfc/docking/COXPropertyTree.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class CMedDoc;
class Editor_Light;
class Editor_Marker;
class Editor_Placeable;
class Editor_Sound;
struct Editor_SoundNode;
class UndoableCmd;

enum PropertySlot : uint32_t
{
    PROPERTY_ENUMERATION_NAME,
    PROPERTY_NAME,
    PROPERTY_TRAP_OWNER,
    PROPERTY_POS_X,
    PROPERTY_POS_Y,
    PROPERTY_POS_Z,
    PROPERTY_LOCK_POSITION,
    PROPERTY_IS_MASTER,
    PROPERTY_ROT_X,
    PROPERTY_ROT_Y,
    PROPERTY_ROT_Z,
    PROPERTY_SCALE_X,
    PROPERTY_SCALE_Y,
    PROPERTY_SCALE_Z,
    PROPERTY_LOCK_SCALE,
    PROPERTY_HITPOINTS,
    PROPERTY_FIRE_DAMAGE,
    PROPERTY_PLAYER,
    PROPERTY_RESOURCE_QUANTITY,
    PROPERTY_OPACITY,
    PROPERTY_PRIORITY,
    PROPERTY_RADIUS,
    PROPERTY_CONSTANT_ATTENUATION,
    PROPERTY_LINEAR_ATTENUATION,
    PROPERTY_QUADRATIC_ATTENUATION,
    PROPERTY_INTENSITY,
    PROPERTY_REACTIONARY,
    PROPERTY_VOLUME,
    PROPERTY_MINIMUM_RANGE,
    PROPERTY_MAXIMUM_RANGE,
    PROPERTY_GAME_VOLUME_OVERRIDE,
    PROPERTY_CREATURE_TYPE,
    PROPERTY_MAX_CREATURES,
    PROPERTY_IS_FLOCK,
    PROPERTY_AMPLITUDE,
    PROPERTY_SLOPE_ANGLE,
    PROPERTY_WIDTH,
    PROPERTY_JUMP_LINK_OBJECT,
    PROPERTY_UNIT_OBJECT_DROP,
    PROPERTY_UNIT_OVERRIDE_PARAMETERS,
    PROPERTY_MISSION_SPECIFIC,
    PROPERTY_ATTENTION_GETTER,
    PROPERTY_SKILL,
    PROPERTY_INTRICACY,
    PROPERTY_CHARGES,
    PROPERTY_ATTACK_DELAY,
    PROPERTY_PHYSICAL_DAMAGE,
    PROPERTY_FIRE_DAMAGE_TRAP,
    PROPERTY_MAGIC_DAMAGE,
    PROPERTY_POISON_DAMAGE,
    PROPERTY_FREEZE_UNITS_DURATION,
    PROPERTY_LENGTH,
    PROPERTY_TOWN_GRID_TYPE,
    PROPERTY_SLOT_COUNT,
    PROPERTY_SLOT_NONE = PROPERTY_SLOT_COUNT
};

// What a slot's range rule needs to know of the level besides the text.
struct PropertyRange
{
    bool terrainMode = false;
    // The largest x and y on the top terrain layer.
    float maxX = 0.0f;
    float maxY = 0.0f;
};

class CPropertyControl : public COXPropertyTree
{
    DECLARE_DYNAMIC(CPropertyControl)
public:
    CPropertyControl();

    // Rows ------------------------------------------------------------------------------------------------------
    HPROPERTY GetRow(PropertySlot slot) const { return slot < PROPERTY_SLOT_COUNT ? m_Slots[slot] : nullptr; }
    // The slot holding the row; PROPERTY_SLOT_NONE for a row of none.
    PropertySlot SlotOf(HPROPERTY row) const;
    bool IsKnownRow(HPROPERTY row) const { return row != nullptr && SlotOf(row) != PROPERTY_SLOT_NONE; }
    // A row of the slot, unless it is there already; its text is left as it is then.
    HPROPERTY EnsureRow(PropertySlot slot, const char16_t* label, const char16_t* initial, const char16_t* description,
                        const char16_t* category, CWnd* pEditor);
    void DeleteRow(PropertySlot slot);
    // Every slotted row goes and every slot is emptied.
    void ClearRows();
    // Nothing without the slot's row.
    void SetRowText(PropertySlot slot, const V_String& text);
    V_String GetRowText(PropertySlot slot) const;

    // Edits -----------------------------------------------------------------------------------------------------
    // Applies the open edit, if its row is a slotted one, and closes it.
    void EndEdit();
    // The tree's row-changed hook: the applier stores the text itself, so the tree never does.
    BOOL OnPropertyChanged(HPROPERTY hProperty, LPCTSTR lpszOldValue, LPCTSTR lpszNewValue) override;
    BOOL ApplyEditedValue(HPROPERTY row, const V_String& oldText, const V_String& newText);

    // The slot's value rule: floats and integers are brought into the slot's range and written back in the grid's
    // form; an empty or unreadable text counts as 0. Integers read signed, so a negative one meets the lower bound.
    static void ClampValue(V_String& text, PropertySlot slot, const PropertyRange& range);
    void ClampValue(V_String& text, HPROPERTY row) const;

    // The grid's value texts.
    static V_String FloatText(double value);
    static V_String UnsignedText(uint32_t value);
    static const char16_t* FlagText(bool value) { return value ? u"True" : u"False"; }
    // A V_String holding the text as it is (the string's own constructor would read it as a format).
    static V_String TextOf(const char16_t* text);

    // A Hitpoints text that stands for the type's default ("Default" and what follows it).
    static bool IsDefaultHitpoints(const V_String& text);

    static constexpr uint32_t kMaxPlayerBuildings = 25;
    static constexpr uint32_t kMaxPlayerUnits = 200;
    // What the other views hear when an item of the objects mode was renamed.
    static constexpr uintptr_t kItemRenamedViewCode = 18;
    static constexpr uintptr_t kSlopeNodeChangedViewCode = 11;
    static constexpr uintptr_t kCameraPointRenamedViewCode = 39;
    // The heights a slope node may be given.
    static constexpr float kSlopeNodeMinZ = -60.0f;
    static constexpr float kSlopeNodeMaxZ = 60.0f;

    // Appliers, by edit mode and the size of its selection. A refusal leaves the row's text as it was.
    void ApplyItemProperty(PropertySlot slot, const V_String& text);
    void ApplyItemsProperty(PropertySlot slot, const V_String& text);
    void ApplyLightProperty(PropertySlot slot, const V_String& text);
    void ApplyLightsProperty(PropertySlot slot, const V_String& text);
    void ApplyMarkerProperty(PropertySlot slot, const V_String& text);
    void ApplyMarkersProperty(PropertySlot slot, const V_String& text);
    void ApplyNexusGridProperty(PropertySlot slot, const V_String& text);
    void ApplySoundProperty(PropertySlot slot, const V_String& text);
    void ApplySoundsProperty(PropertySlot slot, const V_String& text);
    // The trap appliers leave the row to their commands, which show the trap or point again.
    void ApplyTrapProperty(PropertySlot slot, const V_String& text);
    void ApplyTrapEntityProperty(PropertySlot slot, const V_String& text);
    // Only in the terrain mode's select sub-mode with one slope node of the current layer selected.
    void ApplySlopeNodeProperty(PropertySlot slot, const V_String& text);
    // Renames the first selected camera point at once; the rename is not a step of the history.
    void ApplyCameraProperty(PropertySlot slot, const V_String& text);

    // Messages.
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

    DECLARE_MESSAGE_MAP()

private:
    // One item of the objects mode takes the row; false when the item refuses it (the walk of several stops).
    // The command made, if any, joins the history as a new step or as a child.
    bool ApplyToItem(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text, bool& grouped);
    // What an item made of a row: refused it, had nothing of it to change, or took it.
    enum class ItemEdit
    {
        Refused,
        ShownOnly,
        Applied,
    };
    // The value itself on the item, for every row but position, rotation and scale.
    ItemEdit ApplyToItemValue(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text);
    using ItemApplier = bool (CPropertyControl::*)(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot,
                                                   const V_String& text, bool& grouped);
    // An edit of several selected items: the row takes the text, then, unless the row is one that several items
    // do not take, each item in list order takes it until one refuses; the commands undo as one step.
    void ApplyToSelection(CMedDoc& doc, V_PointerList<Editor_Placeable>& selection, PropertySlot slot,
                          const V_String& text, ItemApplier apply, bool walk, uintptr_t viewCode);
    // Whether the player may take one more unit or building; a refusal tells the user.
    bool PlayerMayTake(CMedDoc& doc, uint32_t kind, int32_t player);
    // The record of an item edit in the history.
    static void RecordItemEdit(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, bool& grouped);
    // One light takes the row; false when a rename is refused.
    bool ApplyToLight(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text, bool& grouped);
    // One marker takes the row; false when a rename is refused.
    bool ApplyToMarker(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text, bool& grouped);
    // One node of a sound takes the row: a position row moves the node, every other row changes the whole sound;
    // false when a rename is refused.
    bool ApplyToSoundNode(CMedDoc& doc, Editor_Sound& sound, Editor_SoundNode& node, PropertySlot slot,
                          const V_String& text, bool& grouped);
    // Runs the command and records it: the first of an edit as a new history step, the later ones as its
    // children (grouped says whether one of the edit is recorded).
    static void Record(CMedDoc& doc, UndoableCmd* pCmd, bool& grouped);
    // The 3D view draws the change and the other views hear of it.
    static void ShowChange(CMedDoc& doc, uintptr_t viewCode);

    HPROPERTY m_Slots[PROPERTY_SLOT_COUNT] = {};
};
