#pragma once
// The shared definition of a texture animation: a sequence of whole textures shown one after another at a fixed
// frame time, with a play mode. A reference-counted resource stored one per "TANM" file.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/containers/V_ResourceManager.h"
#include "V_Standard/files/V_FileHeader.h"

#include <cstdint>

class V_File;

constexpr uint32_t V_TEXTURE_ANIMATION_DATA_TAG = V_MakeFileTag('T', 'A', 'N', 'M');
constexpr float V_TEXTURE_ANIMATION_DATA_VERSION = 1.0f;

enum V_TextureAnimationPlayMode : uint32_t
{
    V_TEXTURE_ANIMATION_ONCE,
    V_TEXTURE_ANIMATION_LOOP,
    V_TEXTURE_ANIMATION_PING_PONG,
    V_TEXTURE_ANIMATION_REVERSE_ONCE,
    V_TEXTURE_ANIMATION_REVERSE_LOOP,
};

class V_TextureAnimationData : public V_Resource
{
public:
    V_TextureAnimationData() = default;
    ~V_TextureAnimationData() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;
    void CopyFrom(const V_TextureAnimationData& source);

    // The whole "TANM" file on an open file. A frame count the bytes cannot hold fails before anything is
    // allocated; the definition keeps what it had then.
    bool ReadFromFile(V_File& file);
    bool WriteToFile(V_File& file) const;

    // Frames without textures; arrays held before are let go first.
    bool AllocateFrames(uint32_t count);
    void SetTextureID(uint32_t index, int32_t textureID);
    HVTEXTURE GetTexture(uint32_t index) const;
    int32_t GetTextureID(uint32_t index) const;
    void SwapFrames(uint32_t first, uint32_t second);

    uint32_t GetFrameCount() const { return m_FrameCount; }
    uint32_t GetFrameTime() const { return m_FrameTime; }
    void SetFrameTime(uint32_t ms) { m_FrameTime = ms; }
    uint32_t GetPlayMode() const { return m_PlayMode; }
    void SetPlayMode(uint32_t mode) { m_PlayMode = mode; }

    bool operator==(const V_TextureAnimationData& other) const;
    uint32_t GetMemorySize() const;

private:
    void ResetFields();

    int32_t* m_pTextureIDs = nullptr;
    HVTEXTURE* m_phTextures = nullptr;
    uint32_t m_FrameCount = 0;
    uint32_t m_FrameTime = 20;
    uint32_t m_PlayMode = V_TEXTURE_ANIMATION_LOOP;
};

// The store of texture animation definitions by the row IDs of the game database's TextureAnimations table.
using V_TextureAnimationDataManager = V_ResourceManager<V_TextureAnimationData>;
using V_TextureAnimationDataHandle = V_TextureAnimationDataManager::Handle;
