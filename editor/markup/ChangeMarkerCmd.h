#pragma once
// A change of one marker's values (name, property values, transform) from the Properties bar. The command keeps the
// marker as it was and as it became; a rename moves the name in the pool of names in use, both ways.

#include "editor/document/UndoableCmd.h"
#include "editor/markup/Editor_Marker.h"

#include <cstdint>

class ChangeMarkerCmd : public UndoableCmd
{
public:
    ChangeMarkerCmd();

    // The old marker is a copy taken before the edit, the new one the edited live marker.
    void Init(CMedDoc* pDoc, const Editor_Marker* pOldMarker, const Editor_Marker* pNewMarker);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The live marker of from's GUID becomes to; false, after the assertion, when there is none.
    bool Apply(const Editor_Marker& from, const Editor_Marker& to);

    Editor_Marker m_OldMarker;
    Editor_Marker m_NewMarker;
};
