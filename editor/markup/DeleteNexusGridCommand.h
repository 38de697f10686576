#pragma once
// Deleting one town grid. The command keeps a copy of it, with its object and grid type, from which the undo builds
// it again under the same GUID and name. The passability its placement stamped stays. Layer removal runs it outside
// the history.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_NexusGrid;

class DeleteNexusGridCommand : public UndoableCmd
{
public:
    DeleteNexusGridCommand();
    ~DeleteNexusGridCommand() override;

    void Init(CMedDoc* pDoc, const Editor_NexusGrid* pGrid);
    // False, changing nothing, when no grid has the copy's GUID.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_NexusGrid* m_pNexusGrid = nullptr;
};
