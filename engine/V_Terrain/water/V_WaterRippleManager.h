#pragma once
// The ripples of one water surface: a damped discrete wave equation over the vertices of the visible leaf nodes,
// stepped at a fixed interval, with random drops at another. One height per water vertex in three buffers.

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Random.h"

#include <cstdint>

class V_Water;

class V_WaterRippleManager
{
public:
    V_WaterRippleManager();
    ~V_WaterRippleManager() { Reset(); }
    V_WaterRippleManager(const V_WaterRippleManager&) = delete;
    V_WaterRippleManager& operator=(const V_WaterRippleManager&) = delete;

    void Reset();
    // Binds the water and gives every vertex a still height.
    bool Init(V_Water* pWater);
    // Buffers exist only while ripples are on.
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_IsEnabled; }
    void Clear();
    void Update(uint32_t time);

    // 0, or nothing done, while ripples are off here or for every water.
    float GetHeight(uint32_t column, uint32_t row) const;
    float GetHeightByIndex(uint32_t index) const;
    uint32_t GetNumVerts() const;
    // Every vertex's height at once (GetNumVerts of them), or null while ripples are off here or for every water.
    const float* GetHeights() const { return IsActive() ? m_pCurrentBuffer : nullptr; }
    float GetVelocity(uint32_t column, uint32_t row) const;
    float GetVelocityByIndex(uint32_t index) const;
    void SetHeight(uint32_t column, uint32_t row, float value);
    void SetHeightByIndex(uint32_t index, float value);

    void SetRandomDropsEnabled(bool on) { m_AreRandomDropsEnabled = on; }
    void SetDamping(float value);
    void SetUpdateInterval(uint32_t value);
    void SetDropInterval(uint32_t value);
    void SetMinDropHeight(float value);
    void SetMaxDropHeight(float value);
    void SetDropDensity(float value);

    bool Save(V_File& file) const;
    bool Load(V_Water* pWater, V_File& file);

    bool m_IsEnabled;
    bool m_AreRandomDropsEnabled;
    V_Water* m_pWater;
    uint32_t m_LastUpdateTime;
    uint32_t m_LastDropTime;
    float m_Damping;
    uint32_t m_UpdateInterval;
    float m_MinDropHeight;
    float m_MaxDropHeight;
    uint32_t m_DropInterval;
    float m_DropDensity;
    V_Random m_Random;
    float* m_pPrevBuffer;
    float* m_pCurrentBuffer;
    float* m_pTempBuffer;

private:
    bool IsActive() const;
    uint32_t GetIndex(uint32_t column, uint32_t row) const;
    bool AllocateBuffers();
    void FreeBuffers();
    void StepWaves();
    void DropRandomly(uint32_t time);
    // Calls visit(index) for each vertex of the visible leaf nodes' blocks that ripples move.
    template <typename Visit> void ForEachMovingVertex(Visit visit) const;
};
