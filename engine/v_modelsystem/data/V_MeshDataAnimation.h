#pragma once
// One vertex animation of a mesh: key-frame alphas and length, which pools it replaces and how (per frame,
// interpolated, own first-frame pool), its own first-frame pools and one V_MeshDataFrame per later key frame.
// Read inside the "0VMS" file; the mesh data's pool getters choose among frame, own and static pools.

#include "v_modelsystem/data/V_MeshPools.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_File;
class V_MeshData;
class V_MeshDataAnimation;

// Pool flags: the same five bits in each of three groups (per frame, interpolated, own pool).
inline constexpr uint32_t V_MESH_ANIMATION_POSITION = 0x01;
inline constexpr uint32_t V_MESH_ANIMATION_NORMAL = 0x02;
inline constexpr uint32_t V_MESH_ANIMATION_DIFFUSE = 0x04;
// Files before 3.1: every texture-coordinate set.
inline constexpr uint32_t V_MESH_ANIMATION_TEXTURE = 0x08;
inline constexpr uint32_t V_MESH_ANIMATION_SPECULAR = 0x10;
inline constexpr uint32_t V_MESH_ANIMATION_PER_FRAME_SHIFT = 0;
inline constexpr uint32_t V_MESH_ANIMATION_INTERPOLATED_SHIFT = 8;
inline constexpr uint32_t V_MESH_ANIMATION_OWN_POOL_SHIFT = 16;

struct V_MeshAnimationToolData
{
    V_String m_Name;
    uint32_t m_ToolValue1 = 0xFFFFFFFF;
    uint32_t m_ToolValue2 = 0xFFFFFFFF;
    uint32_t m_ToolValue3 = 0xFFFFFFFF;
    uint8_t m_ToolFlag = 1;
};

// The pools of one key frame after the first, sized as its animation's pools.
class V_MeshDataFrame : public V_MeshPools
{
public:
    void Clear() { m_pAnimation = nullptr; }
    void Reset();
    bool ReadFromFile(V_File& file, float version, const V_MeshData& meshData, V_MeshDataAnimation& animation);
    const float* GetTextureCoordinatePool(uint32_t set) const;
    uint32_t GetMemorySize() const;

    const V_MeshDataAnimation* m_pAnimation = nullptr;
};

class V_MeshDataAnimation
{
public:
    V_MeshDataAnimation();
    V_MeshDataAnimation(const V_MeshDataAnimation&) = delete;
    V_MeshDataAnimation& operator=(const V_MeshDataAnimation&) = delete;
    ~V_MeshDataAnimation();

    void Clear();
    void FreeArrays();
    void Reset();
    bool ReadFromFile(V_File& file, float version, V_MeshData& meshData);

    uint32_t GetFrameTotal() const { return m_FrameTotal; }
    float GetLength() const { return m_Length; }
    const float* GetFrameAlphas() const { return m_pFrameAlphas; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsSynchronized() const { return m_IsSynchronized != 0; }
    // Whether the animation keeps a pool of the channel in every frame record, interpolates it, or has its own
    // first-frame pool of it.
    bool IsPerFrame(uint32_t channel) const { return HasBit(channel, V_MESH_ANIMATION_PER_FRAME_SHIFT, m_AnimatedTextureMappingSets); }
    bool IsInterpolated(uint32_t channel) const
    {
        return HasBit(channel, V_MESH_ANIMATION_INTERPOLATED_SHIFT, m_InterpolatedTextureMappingSets);
    }
    bool HasOwnPool(uint32_t channel) const { return HasBit(channel, V_MESH_ANIMATION_OWN_POOL_SHIFT, m_OwnTextureMappingSets); }
    uint32_t GetPoolSize(uint32_t channel) const { return channel < V_MESH_CHANNEL_TOTAL ? m_PoolSizes[channel] : 0; }
    const V_MeshPools& GetOwnPools() const { return m_OwnPools; }
    // The pools of key frame frame (1 to frame total - 1); null for the first.
    const V_MeshDataFrame* GetFrame(uint32_t frame) const;

    uint32_t GetTextureCoordinatePoolSize(uint32_t set) const;
    const float* GetTextureCoordinatePool(uint32_t set) const;
    uint32_t GetToolValue1() const { return m_pToolData ? m_pToolData->m_ToolValue1 : 0xFFFFFFFF; }
    uint32_t GetToolValue2() const { return m_pToolData ? m_pToolData->m_ToolValue2 : 0xFFFFFFFF; }
    uint32_t GetToolValue3() const { return m_pToolData ? m_pToolData->m_ToolValue3 : 0xFFFFFFFF; }
    uint8_t GetToolFlag() const { return m_pToolData ? m_pToolData->m_ToolFlag : 1; }
    void GetName(V_String& out) const;
    uint32_t GetMemorySize() const;

    V_MeshData* m_pMeshData;

private:
    friend class V_MeshDataFrame;
    static V_MeshAnimationToolData* NewToolData();
    bool HasBit(uint32_t channel, uint32_t shift, uint32_t setMask) const;
    // Which channels a pool group (per frame or own) brings, for a file of the given version.
    void GetPresentChannels(float version, uint32_t shift, uint32_t setMask, const V_MeshData& meshData,
                            bool* present) const;

    uint32_t m_FrameTotal;
    uint32_t m_Flags;
    float m_Length;
    float* m_pFrameAlphas;
    uint8_t m_IsSynchronized;
    uint32_t m_AnimatedTextureMappingSets;
    uint32_t m_InterpolatedTextureMappingSets;
    uint32_t m_OwnTextureMappingSets;
    // Entries of this animation's pools per channel: the leading entries of the mesh's pools it animates.
    uint32_t m_PoolSizes[V_MESH_CHANNEL_TOTAL];
    V_MeshPools m_OwnPools;
    V_MeshDataFrame* m_pFrames;
    V_MeshAnimationToolData* m_pToolData;
};
