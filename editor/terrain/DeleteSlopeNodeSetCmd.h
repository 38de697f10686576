#pragma once
// A slope node set deleted with its nodes. The command keeps a deep copy of the set made at Init; undo gives the
// layer a fresh set built from that copy, at the end of the set list, its nodes with their GUIDs, names, widths,
// angles and positions in chain order.

#include "editor/terrain/SlopeNodeCmd.h"

class SlopeNodeSet;

class DeleteSlopeNodeSetCmd : public SlopeNodeCmd
{
public:
    DeleteSlopeNodeSetCmd();
    ~DeleteSlopeNodeSetCmd() override;

    void Init(CMedDoc* pDoc, const SlopeNodeSet* pSlopeNodeSetToDelete);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    SlopeNodeSet* m_pSlopeNodeSetToDelete = nullptr;
};
