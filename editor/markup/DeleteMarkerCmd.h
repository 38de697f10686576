#pragma once
// Deleting one marker. The command keeps a whole copy of it, from which the undo builds it again under the same GUID
// and name. Layer removal and marker import run it outside the history.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_Marker;

class DeleteMarkerCmd : public UndoableCmd
{
public:
    DeleteMarkerCmd();
    ~DeleteMarkerCmd() override;

    void Init(CMedDoc* pDoc, const Editor_Marker* pMarker);
    // False, changing nothing, without the document's view or a terrain, or when no marker has the copy's GUID.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The views learn of the change as in the Markers mode, whatever mode is active; the mode stays as it was.
    void NotifyAsMarkersMode(uintptr_t code) const;

    Editor_Marker* m_pMarker = nullptr;
};
