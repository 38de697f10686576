#pragma once
// Deleting a disarm, trigger or effect point. The command keeps all it needs to build the point again under its
// GUID and name, on its layer, with its mode, place, angles and sizes as they were, in its trap's list; a point tied
// to a placed object is tied to it again. Also run outside the history by the trap and object delete commands.

#include "editor/markup/TrapCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class DeleteTrapEntityCommand : public TrapCmd
{
public:
    DeleteTrapEntityCommand();

    void Init(CMedDoc* pDoc, uint32_t entityGUID);
    // False (nothing changed) when no point has the GUID or its trap is gone; its tied object lets go of it.
    bool Execute() override;
    // Builds the point again, selected; false when its trap is gone or the manager holds its GUID.
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    int32_t m_FunctionMode = -1;
    uint32_t m_PlaceableType = V_MAX_ULONG;
    uint32_t m_EntityGUID = V_MAX_ULONG;
    V_Vector m_Position;
    uint32_t m_TrapGUID = V_MAX_ULONG;
    float m_RotationAngles[3] = {};
    float m_Length = 0.0f;
    float m_Width = 0.0f;
    float m_Radius = 0.0f;
    uint32_t m_EditorObjectGUID = V_MAX_ULONG;
    V_String m_EntityName;
    uint32_t m_TerrainLayer = 0;

private:
    // What the point is now; false (after the assertion) when its trap is gone.
    bool Keep(const Editor_TrapEntity& entity);
};
