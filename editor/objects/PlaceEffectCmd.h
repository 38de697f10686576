#pragma once
// Placing one effect of a row of the Effects table. Its engine effect starts when the command runs, so a redone
// effect starts again at the time of the redo, on the layer the command was set up on; undo deletes it again.

#include "editor/objects/PlaceItemCmd.h"

#include <cstdint>

class PlaceEffectCmd : public PlaceItemCmd
{
public:
    PlaceEffectCmd();

    // The effect tool's: the hub's current row.
    void Init(CMedDoc* pDoc, const V_Vector& position);
    // Paste's: the row is given.
    void InitWithType(CMedDoc* pDoc, const V_Vector& position, uint32_t effectType);
    // False, after the assertion, when the effect or its engine effect cannot be made; nothing is left then.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    uint32_t m_EffectType = V_MAX_ULONG;
};
