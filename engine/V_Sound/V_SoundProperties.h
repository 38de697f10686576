#pragma once
// The description of a sound to play, which sound effects and sound events fill and the sound manager hands to a
// node: only the 3D bit of the type is the caller's choice, the rest is read from the file.

#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

struct V_SoundProperties
{
    uint32_t m_Type = 0;
    int32_t m_Format = V_SOUND_FORMAT_INVALID;
    uint32_t m_Priority = V_SOUND_PRIORITY_DEFAULT;
    bool m_Loop = false;
    uint32_t m_VolumeGroups = 0;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    float m_Pitch = 1.0f;
    // A polyline the sound lies along, owned by the caller; read by the sound effect manager only.
    uint32_t m_NumPathPoints = 0;
    const V_Vector* m_pPathPoints = nullptr;
    V_Vector m_Position{0.0f, 0.0f, 0.0f};
    V_Vector m_Velocity{0.0f, 0.0f, 0.0f};
    V_Vector m_ConeOrientation{0.0f, 1.0f, 0.0f};
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 1.0e9f;
    uint32_t m_InsideConeAngle = 360;
    uint32_t m_OutsideConeAngle = 360;
    float m_ConeOutsideVolume = 0.0f;
};
