#pragma once
// A Direct3D vertex declaration built from one FVF word per data stream, for drawing from several streams at once.

#include "d3d9/D3D9.h"

#include <cstdint>

constexpr uint32_t V_MAX_DATA_ELEMENTS = 16;

class V_VertexDeclaration
{
public:
    V_VertexDeclaration() = default;

    // fvfList holds one FVF word per stream, stream 0 first, ended by a 0 word (16 streams at most).
    bool Create(const DWORD* fvfList);
    void Kill();

    IDirect3DVertexDeclaration9* GetDirect3DVertexDeclaration() const { return m_pDirect3DVertexDeclaration; }
    // The position code and components of every stream, with texture sets numbered across the streams.
    DWORD GetFVFFlags() const { return m_FVFFlags; }
    uint32_t GetNumTextureCoordinateSets() const { return m_NumTextureCoordinateSets; }

    IDirect3DVertexDeclaration9* m_pDirect3DVertexDeclaration = nullptr;

private:
    DWORD m_FVFFlags = 0;
    uint32_t m_NumTextureCoordinateSets = 0;
};
