#pragma once
// Placing a point light, new or as a copy of another (paste). The GUID is taken when the command is set up, so a
// redo makes the light again under the same GUID; its name is chosen afresh each time.

#include "editor/document/UndoableCmd.h"
#include "editor/lights/Editor_Light.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class PlaceLightCmd : public UndoableCmd
{
public:
    PlaceLightCmd();
    ~PlaceLightCmd() override;

    // A new light at the position on the document's current layer.
    void Init(CMedDoc* pDoc, const V_Vector& position);
    // A light with the key frames and settings of another, at the position.
    void InitCopy(CMedDoc* pDoc, const V_Vector& position, const Editor_Light& light);
    // Makes the light, above the ground at the position, and selects it; false when its marker model does not load.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    void Clear();

    V_Vector m_Position;
    uint32_t m_GUID = V_MAX_ULONG;
    Editor_Light m_StoredLight;
    bool m_IsCopy = false;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
};
