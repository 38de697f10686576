#pragma once
// Placing one decal of a row of the Decals table, turned about the three axes; undo deletes it again.

#include "editor/objects/PlaceItemCmd.h"

#include <cstdint>

class PlaceDecalCmd : public PlaceItemCmd
{
public:
    PlaceDecalCmd();

    // The decal tool's: the hub's current row.
    void Init(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY, float rotationZ);
    // Paste's: the row is given and the decal is not turned, whatever the copied one was.
    void InitWithType(CMedDoc* pDoc, const V_Vector& position, uint32_t decalType);
    // False, after the assertion, when the decal cannot be made (row -1, no ground, no free engine decal).
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_DecalType = V_MAX_ULONG;

private:
    float m_Angles[3] = {};
};
