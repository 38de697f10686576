#pragma once
// Placing one unit, building or object. Besides where it goes the command keeps its type row, rotation (angles or,
// for an object hung at a joint, the joint's quaternion), scale, model and player, so a redo makes the same item
// under the same GUID whatever the document's state then; it also keeps the 3D view's lake list and the lakes as
// they stood when it was set up. Undo deletes the item again.

#include "editor/lakes/Editor_Water.h"
#include "editor/objects/PlaceItemCmd.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Quat.h"

#include <cstdint>

class PlaceObjectCmd : public PlaceItemCmd
{
public:
    PlaceObjectCmd();

    // The click tool's: the hub's current kind and row.
    void Init(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY, float rotationZ,
              const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID, int32_t player);
    // Paste's: the kind and row are given.
    void InitWithType(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY, float rotationZ,
                      const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID, int32_t player,
                      uint32_t placeableType, uint32_t typeIndex);
    // The join command's: the hub's current kind and row, turned by the joint's rotation rather than by angles.
    void InitAttached(CMedDoc* pDoc, const V_Vector& position, const V_Quat& rotation, const V_Vector& scale,
                      uint32_t modelVariant, uint32_t modelResourceID, int32_t player);
    // Makes, sets up and selects the item and writes its impassability; false, nothing made, for kind or row -1 or
    // an item that cannot be made.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    void InitObject(CMedDoc* pDoc, const V_Vector& position, const V_Vector& scale, uint32_t modelVariant,
                    uint32_t modelResourceID, int32_t player, uint32_t placeableType, uint32_t typeIndex);

    uint32_t m_PlaceableType = V_MAX_ULONG;
    uint32_t m_TypeIndex = V_MAX_ULONG;
    float m_Angles[3] = {};
    V_Vector m_Scale;
    uint32_t m_ModelVariant = 1;
    uint32_t m_ModelResourceID = V_MAX_ULONG;
    int32_t m_Player = -1;
    V_Quat m_Rotation;
    bool m_HasQuaternionRotation = false;
    V_CopyList<uint32_t> m_LakeIDs;
    V_CopyList<Editor_Water> m_LakeStates;
};
