#pragma once
// The grey cloud-shadow texture of one terrain layer: every pixel of a base cloud texture is darkened or lightened
// through a power table by the humidity, into a dynamic texture the layer's materials multiply over the ground.

#include "V_Rasterizer/materials/V_Material.h"

#include <cstdint>

constexpr uint32_t CLOUDMAP_LOD_TOTAL = 4;

class CloudMap
{
public:
    static constexpr uint32_t kBaseTextureID = 197;
    // Calls between two rebuilds from the base.
    static constexpr uint32_t kUpdateInterval = 5;

    CloudMap() = default;
    ~CloudMap();
    CloudMap(const CloudMap&) = delete;
    CloudMap& operator=(const CloudMap&) = delete;

    void Free();
    // The first two values are not used.
    bool Create(float unused0, float unused1, float powerBase);
    bool SetEnabled(bool enabled);
    void SetHumidity(float humidity) { m_ActualHumidity = humidity; }
    HVTEXTURE GetTexture() const { return m_hFinalTexture; }
    void Update(uint32_t time, float humidity, bool force);
    // The dynamic texture's device copy comes back empty from a device reset; its system-memory copy does not.
    void RestoreDeviceObjects();

    // The grey one base red value gives at the current humidity.
    uint8_t GreyOf(uint8_t red) const;
    uint32_t GetUpdateCountdown() const { return m_UpdateCountdown; }

private:
    void RebuildFromBase();

    HVTEXTURE m_hFinalTexture = nullptr;
    HVTEXTURE m_hBaseTexture = nullptr;
    uint8_t* m_pOctaves[CLOUDMAP_LOD_TOTAL] = {};
    float* m_pPowerTable = nullptr;
    int32_t m_LastOctave = 0;
    uint32_t m_LastTime = 0;
    uint32_t m_UpdateCountdown = 0;
    bool m_IsEnabled = true;
    uint8_t m_MinBrightness = 96;
    uint8_t m_MaxBrightness = 255;
    int32_t m_OctaveTimers[CLOUDMAP_LOD_TOTAL] = {};
    int32_t m_OctavePeriods[CLOUDMAP_LOD_TOTAL] = {};
    bool m_OctaveDirections[CLOUDMAP_LOD_TOTAL] = {};
    float m_ActualHumidity = 0.0f;
    float m_PowerBase = 0.0f;
};
