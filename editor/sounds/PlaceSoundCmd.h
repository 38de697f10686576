#pragma once
// Placing a sound of one node. The GUIDs of the sound and its node are taken when the command is set up, so a redo
// makes the same sound again; its name is made anew each time.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cfloat>
#include <cstdint>

class PlaceSoundCmd : public UndoableCmd
{
public:
    PlaceSoundCmd();

    // A sound of the event row the sound manager places next, at the position on the document's current layer.
    void Init(CMedDoc* pDoc, const V_Vector& position);
    // A pasted sound: its event row, ranges and volume on the given layer.
    void InitForPaste(CMedDoc* pDoc, const V_Vector& position, uint32_t eventIndex, float minimumRange,
                      float maximumRange, float volume, uint32_t terrainLayer);
    // Makes, starts and selects the sound; false when it cannot be made.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetSoundGUID() const { return m_SoundGUID; }
    uint32_t GetNodeGUID() const { return m_NodeGUID; }

private:
    V_Vector m_Position;
    uint32_t m_SoundEventIndex = V_MAX_ULONG;
    uint32_t m_SoundGUID = V_MAX_ULONG;
    uint32_t m_NodeGUID = V_MAX_ULONG;
    // FLT_MAX keeps the new sound's default.
    float m_MinimumRange = FLT_MAX;
    float m_MaximumRange = FLT_MAX;
    float m_Volume = FLT_MAX;
    uint32_t m_TerrainLayer = 0;
};
