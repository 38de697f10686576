#pragma once
// The piece on one connection joint of a dungeon room: free, it closes the joint with a wall piece; linked to the cap
// of a neighbouring room, the two share one arch or door piece, which the cap of the earlier room owns. The piece
// objects belong to the dungeon manager's cap-object list, never to the cap.

#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Object;

// Joints of room models flagged so are connection joints; a cap model's first such joint is where it attaches.
inline constexpr uint64_t DUNGEON_CONNECTION_JOINT_FLAG = 0x8000000ull;

// A cap's connection state: linked caps are open, free caps closed.
inline constexpr uint32_t DUNGEON_CAP_OPEN = 0;
inline constexpr uint32_t DUNGEON_CAP_CLOSED = 1;

class Editor_DungeonRoomCap : public Editor_LitPlaceable
{
public:
    Editor_DungeonRoomCap();
    ~Editor_DungeonRoomCap() override;

    void AddToVisibleList() override;
    // The cap's own fields to their new values; nothing else.
    void Reset() override;
    void Draw() override;
    // A cap that shares its partner's object is never hit itself.
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end) override;
    using Editor_LitPlaceable::SetRotation;
    void SetRotation(const V_Quat& rotation) override;
    void SetSelected(bool selected) override;
    void SetHighlighted(bool highlighted) override;
    void UpdateBounds() override;

    // The first joint of the owned object's model flagged as a connection joint; -1 when the cap does not own its
    // object or no joint is flagged.
    uint32_t GetAttachJoint() const;
    // The owned object takes the position, then the cap (its culler entry and bounds follow).
    void MoveWithObject(const V_Vector& position);
    bool IsLinked() const { return m_LinkedRoomGUID != V_MAX_ULONG; }

    uint32_t m_RoomGUID = V_MAX_ULONG;
    uint32_t m_LinkedRoomGUID = V_MAX_ULONG;
    uint32_t m_JointIndex = V_MAX_ULONG;
    uint32_t m_DungeonCapResourceID = V_MAX_ULONG;
    Editor_Object* m_pCapObject = nullptr;
    uint32_t m_ConnectionState = V_MAX_ULONG;
    // Set while this cap's joint is where a room being placed would attach.
    bool m_IsSnapTarget = false;
    bool m_OwnsCapObject = true;
};
