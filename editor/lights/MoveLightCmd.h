#pragma once
// Moving a point light between two positions: the position the light was dragged from (its saved position) and
// the one it stands at when the command is set up.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Light;

class MoveLightCmd : public UndoableCmd
{
public:
    MoveLightCmd();

    // The light has been moved already and keeps where it was as its saved position.
    void Init(Editor_Light* pLight, CMedDoc* pDoc);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The light of the GUID to the position, keeping its height above the ground there; false when it is missing.
    bool MoveTo(const V_Vector& position);

    uint32_t m_GUID = V_MAX_ULONG;
    V_Vector m_OldPosition;
    V_Vector m_NewPosition;
};
