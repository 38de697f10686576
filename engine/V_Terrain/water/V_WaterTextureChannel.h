#pragma once
// One texture channel of a water surface: a grid of texture cells over the water's tiles, a texture per cell (by
// archive identifier, or a caller's handle), and the base texture coordinates that repeat in every cell.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

class V_Water;

class V_WaterTextureChannel
{
public:
    V_WaterTextureChannel();
    ~V_WaterTextureChannel() { Reset(); }
    V_WaterTextureChannel(const V_WaterTextureChannel&) = delete;
    V_WaterTextureChannel& operator=(const V_WaterTextureChannel& channel);

    void Reset();
    // Sizes the channel over the water's tiles; the base coordinates are left for the caller to set.
    bool Init(V_Water* pParentWaterObject, uint32_t numTilesAcrossPerTexture, uint32_t numTilesDeepPerTexture,
              uint32_t numTextureCoordinates, bool isCommonToEntireWaterObject);
    // Only a common channel changes its cell size; every cell is empty afterwards.
    void SetNumTilesPerTexture(uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetNumTextureCoordinates(uint32_t count);
    void SetDefaultBaseUVs();
    void SetBaseUV(uint32_t vertexIndex, uint32_t textureCoord, float value);
    float GetBaseUV(uint32_t vertexIndex, uint32_t textureCoord) const;

    uint32_t GetNumTextureCoordinates() const { return m_NumTextureCoordinates; }
    uint32_t GetNumTilesAcrossPerTexture() const { return m_NumTilesAcrossPerTexture; }
    uint32_t GetNumTilesDeepPerTexture() const { return m_NumTilesDeepPerTexture; }
    uint32_t GetNumVertsAcrossPerTexture() const { return m_NumVertsAcrossPerTexture; }
    uint32_t GetNumVertsDeepPerTexture() const { return m_NumVertsDeepPerTexture; }
    uint32_t GetNumTexturesAcross() const { return m_NumTexturesAcross; }
    uint32_t GetNumTexturesDeep() const { return m_NumTexturesDeep; }
    bool IsCommonToEntireWaterObject() const { return m_IsCommonToEntireWaterObject; }
    bool IsEnabled() const { return m_IsEnabled; }
    void SetEnabled(bool on) { m_IsEnabled = on; }
    bool GetChannelFlag() const { return m_ChannelFlag; }
    void SetChannelFlag(bool on) { m_ChannelFlag = on; }

    int32_t GetTextureIDAt(uint32_t tileX, uint32_t tileY) const;
    HVTEXTURE GetTextureAt(uint32_t tileX, uint32_t tileY) const;
    int32_t GetTextureIDAtPosition(float x, float y) const;
    HVTEXTURE GetTextureAtPosition(float x, float y) const;
    // A caller's handle: the channel takes no reference on it.
    void SetTextureAt(uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture);
    void SetTextureAtPosition(float x, float y, HVTEXTURE hTexture);
    void SetAllTextures(HVTEXTURE hTexture);
    // A texture by identifier: the channel holds one reference per cell that names it.
    void SetTextureIDAt(uint32_t tileX, uint32_t tileY, int32_t textureID);
    void SetTextureIDAtPosition(float x, float y, int32_t textureID);
    void SetAllTextureIDs(int32_t textureID);
    void ReloadTextures();

    bool Save(V_File& file) const;
    // The record's cell count comes from the water read into, which must have the extent it was saved with.
    bool Load(V_Water* pWater, V_File& file);

    bool m_IsEnabled;
    bool m_IsCommonToEntireWaterObject;
    bool m_ChannelFlag;
    V_Water* m_pWater;
    uint32_t m_NumTextureCoordinates;
    uint32_t m_NumTilesAcrossPerTexture;
    uint32_t m_NumTilesDeepPerTexture;
    float m_InvNumTilesAcrossPerTexture;
    float m_InvNumTilesDeepPerTexture;
    uint32_t m_NumVertsAcrossPerTexture;
    uint32_t m_NumVertsDeepPerTexture;
    uint32_t m_NumTexturesAcross;
    uint32_t m_NumTexturesDeep;
    int32_t* m_pTextureIDs;
    HVTEXTURE* m_pTextureHandles;
    float** m_ppBaseUVSet;

private:
    uint32_t GetNumTextures() const { return m_NumTexturesAcross * m_NumTexturesDeep; }
    uint32_t GetNumVertsPerTexture() const { return m_NumVertsAcrossPerTexture * m_NumVertsDeepPerTexture; }
    uint32_t GetCellIndex(uint32_t tileX, uint32_t tileY) const;
    uint32_t GetCellIndexAtPosition(float x, float y) const;
    bool Size(uint32_t numTilesAcross, uint32_t numTilesDeep);
    bool AllocateBaseUVs();
    void FreeBaseUVs();
    void FreeCells();
    void ReleaseCell(uint32_t cell);
    bool LoadCell(uint32_t cell, int32_t textureID);
};
