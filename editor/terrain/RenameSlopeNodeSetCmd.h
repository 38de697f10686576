#pragma once
// A slope node set renamed; its nodes keep the names they were given.

#include "editor/terrain/SlopeNodeCmd.h"

#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class RenameSlopeNodeSetCmd : public SlopeNodeCmd
{
public:
    RenameSlopeNodeSetCmd();
    ~RenameSlopeNodeSetCmd() override;

    void Init(CMedDoc* pDoc, uint32_t terrainLayer, const V_String& oldName, const V_String& newName);
    // False, renaming nothing, for an empty name or one a set of the layer has already.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_String64 m_OldName;
    V_String64 m_NewName;
};
