#pragma once
// What the commands that record a move, turn or resize of one placed item share: the item's GUID and its transform
// before (the item's saved snapshots, which the caller filled before changing it) and after (the item as it stands
// when the command is set up). The commands name the item only by GUID and find it again on every run, so the
// history stays valid while other commands delete and make items again.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Placeable;

class TransformItemCmd : public UndoableCmd
{
public:
    // Keeps the document and takes the old state from the item's saved snapshots, the new one from the item.
    void Init(Editor_Placeable* pItem, CMedDoc* pDoc);
    uint32_t GetMemorySize() const override;
    uint32_t GetGUID() const { return m_GUID; }

protected:
    TransformItemCmd(const char16_t* name, int32_t iconIndex, uint32_t fixedSize);
    // What a kind keeps besides position, angles and scale.
    virtual void InitKind(Editor_Placeable& item) { (void)item; }
    // Below ground items live in the dungeon rooms: an item of the bottom layer whose new position lies in none is
    // refused (and put back where it was).
    bool LeavesDungeonRooms(const Editor_Placeable& item) const;

    uint32_t m_GUID = V_MAX_ULONG;
    V_Vector m_OldPosition;
    float m_OldAngles[3] = {};
    V_Vector m_OldScale;
    V_Vector m_NewPosition;
    float m_NewAngles[3] = {};
    V_Vector m_NewScale;

private:
    uint32_t m_FixedSize;
};

// The effect and decal forms: the item of the kind's manager takes the new state on Execute and the old one on
// UnExecute, with no further work. Execute fails, the item put back, for an item moved out of the dungeon rooms.
class TransformPointItemCmd : public TransformItemCmd
{
public:
    bool Execute() override;
    bool UnExecute() override;

protected:
    using TransformItemCmd::TransformItemCmd;
    // The item of the GUID in the kind's manager; null (after the kind's assertion) when it has none.
    virtual Editor_Placeable* FindKindItem() const = 0;
    virtual void Apply(Editor_Placeable& item, const V_Vector& position, const float angles[3],
                       const V_Vector& scale) = 0;
};
