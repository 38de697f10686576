/*
 * Describes one vertex format for code that fills vertices or splits a format over streams.
 * Building from an FVF word sets the public layout fields once, and the const methods then only
 * read them. Slots link the two views of a format: they say which entry of m_Components carries a
 * given component. Vertex memory is passed in by the caller and not kept.
 */
#pragma once
// The layout of a vertex of one FVF word: the byte offset of every component, its split into single-component FVF
// words (each of which a vertex declaration can place in a stream of its own), and writers into locked vertices.

#include "d3d9/D3D9.h"

#include <cstdint>

// The FVF bits the engine uses, with Direct3D's values.
constexpr DWORD V_FVF_XYZ = D3DFVF_XYZ;
constexpr DWORD V_FVF_XYZRHW = D3DFVF_XYZRHW;
constexpr DWORD V_FVF_NORMAL = D3DFVF_NORMAL;
constexpr DWORD V_FVF_PSIZE = D3DFVF_PSIZE;
constexpr DWORD V_FVF_DIFFUSE = D3DFVF_DIFFUSE;
constexpr DWORD V_FVF_SPECULAR = D3DFVF_SPECULAR;
// The last blend weight holds four 8-bit blend indices instead.
constexpr DWORD V_FVF_LASTBETA_UBYTE4 = D3DFVF_LASTBETA_UBYTE4;

// An FVF word describes at most eight sets.
constexpr uint32_t V_TEXTURE_COORDINATE_SET_TOTAL = 8;
constexpr uint32_t V_VERTEX_COMPONENT_TOTAL = 16;

// Indexes m_ComponentSlots. The five weights must stay consecutive, since the constructor reaches
// them by adding to the first.
enum V_VERTEX_COMPONENT : uint32_t
{
    V_VERTEX_COMPONENT_POSITION,
    V_VERTEX_COMPONENT_BLEND_WEIGHT_1,
    V_VERTEX_COMPONENT_BLEND_WEIGHT_2,
    V_VERTEX_COMPONENT_BLEND_WEIGHT_3,
    V_VERTEX_COMPONENT_BLEND_WEIGHT_4,
    V_VERTEX_COMPONENT_BLEND_WEIGHT_5,
    V_VERTEX_COMPONENT_BLEND_INDICES,
    V_VERTEX_COMPONENT_NORMAL,
    V_VERTEX_COMPONENT_POINT_SIZE,
    V_VERTEX_COMPONENT_DIFFUSE,
    V_VERTEX_COMPONENT_SPECULAR,
    // The number of slots, so it must stay last.
    V_VERTEX_COMPONENT_SLOTS
};

// Marks a missing component. Zero cannot, as it is a valid slot.
constexpr uint32_t V_VERTEX_HELPER_ABSENT = 0xFFFFFFFF;

class V_VertexHelper
{
public:
    V_VertexHelper() { Reset(); }
    // Builds the whole layout from the word.
    explicit V_VertexHelper(DWORD fvfFlags);

    // Clear keeps the contents of m_Components; Reset zeroes them as well.
    void Clear();
    void Reset();

    bool HasTextureCoordinateSet(uint32_t coordinateSet) const;
    bool HasTextureCoordinates(uint32_t coordinateSet) const;
    bool HasOneCoordinate(uint32_t coordinateSet) const;
    bool HasTwoCoordinates(uint32_t coordinateSet) const;
    bool HasThreeCoordinates(uint32_t coordinateSet) const;
    bool HasFourCoordinates(uint32_t coordinateSet) const;
    uint32_t GetTextureCoordinateSize(uint32_t coordinateSet) const;
    DWORD GetTextureCoordinateFVF(uint32_t coordinateSet) const;

    void SetPositionX(void* pData, uint32_t vertex, float value) const;
    void SetPositionY(void* pData, uint32_t vertex, float value) const;
    void SetPositionZ(void* pData, uint32_t vertex, float value) const;
    void SetNormalX(void* pData, uint32_t vertex, float value) const;
    void SetNormalY(void* pData, uint32_t vertex, float value) const;
    void SetNormalZ(void* pData, uint32_t vertex, float value) const;
    void SetDiffuse(void* pData, uint32_t vertex, DWORD color) const;
    void SetSpecular(void* pData, uint32_t vertex, DWORD color) const;
    void SetTextureCoordinateX(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const;
    void SetTextureCoordinateY(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const;
    void SetTextureCoordinateZ(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const;
    void SetTextureCoordinateW(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const;

    DWORD m_FVFFlags;
    // Bytes from one vertex to the next.
    uint32_t m_Stride;
    // Index into m_Components, or V_VERTEX_HELPER_ABSENT.
    uint32_t m_ComponentSlots[V_VERTEX_COMPONENT_SLOTS];
    uint32_t m_TextureSetSlots[V_TEXTURE_COORDINATE_SET_TOTAL];
    uint32_t m_NumComponents;
    // Includes blend weights and packed indices.
    uint32_t m_PositionSize;
    // Bytes of float weights, without packed indices.
    uint32_t m_BlendWeightSize;
    uint32_t m_BlendWeightOffsets[5];
    // An offset of 0 can also mean absent, here and below; the slots tell which.
    uint32_t m_BlendIndexOffset;
    uint32_t m_NormalOffsets[3];
    uint32_t m_PointSizeOffset;
    uint32_t m_DiffuseOffset;
    uint32_t m_SpecularOffset;
    uint32_t m_TextureSetOffsets[V_TEXTURE_COORDINATE_SET_TOTAL];
    // Floats per set, 0 for an absent set.
    uint32_t m_CoordinateCounts[V_TEXTURE_COORDINATE_SET_TOTAL];
    // Only the first m_NumComponents entries count.
    DWORD m_Components[V_VERTEX_COMPONENT_TOTAL];

private:
    // The coordinate-size bits of a set: 0 two floats, 1 three, 2 four, 3 one.
    DWORD SizeBits(uint32_t coordinateSet) const { return (m_FVFFlags >> (16 + coordinateSet * 2)) & 3; }
    uint32_t AddComponent(DWORD word);
    void Write(void* pData, uint32_t vertex, uint32_t offset, const void* value) const;
    void SetTextureCoordinate(void* pData, uint32_t vertex, uint32_t coordinateSet, uint32_t index,
                              float value) const;
};
