#pragma once
// Moving one marker. The creator has already moved it, after storing where it stood as its saved position; the
// command takes both places from the marker.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class Editor_Marker;

class MoveMarkerCmd : public UndoableCmd
{
public:
    MoveMarkerCmd();

    void Init(CMedDoc* pDoc, const Editor_Marker* pMarker);
    // Tells no view: the creator has shown the move already.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The marker with the command's GUID; null, after the assertion, when there is none.
    Editor_Marker* FindMovedMarker() const;
    void PlaceMarker(Editor_Marker& marker, const V_Vector& position) const;

    uint32_t m_GUID = 0xFFFFFFFFu;
    V_Vector m_OldPosition;
    V_Vector m_NewPosition;
};
