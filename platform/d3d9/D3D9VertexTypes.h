/*
 * Defines plain constants, enumerations and structures that carry no behaviour beyond three shift
 * helpers. Their numeric values matter, because code computes with them: blend formats are spaced
 * evenly, float types are consecutive, and an FVF word is split by mask and shift. Renumbering an
 * entry would therefore change results as well as names.
 */
#pragma once
// Direct3D 9's vocabulary of vertex data: buffer descriptions, FVF codes, vertex-declaration elements and primitive
// types, with Direct3D's numbering (the engine stores FVF words and builds declarations from them).

#include "d3d9/D3D9Types.h"

enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// Flexible vertex format bits.
constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
// The position codes are values of one field, not flags: XYZB1 (0x006) has the bits of both XYZ
// and XYZRHW. Mask with D3DFVF_POSITION_MASK and compare the whole.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
// Differs from XYZ only in bit 0x4000, which is why the position mask includes that bit.
constexpr DWORD D3DFVF_XYZW = 0x4002;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
// A count shifted by 8, not flags: TEX1 | TEX2 equals TEX3.
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;
constexpr DWORD D3DFVF_TEX5 = 0x500;
constexpr DWORD D3DFVF_TEX6 = 0x600;
constexpr DWORD D3DFVF_TEX7 = 0x700;
constexpr DWORD D3DFVF_TEX8 = 0x800;
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
constexpr DWORD D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
// Coordinate-count codes of texture set k, at bits 16 + 2k.
constexpr DWORD D3DFVF_TEXTUREFORMAT1 = 3;
// Code 0 is two floats, so a set without size bits has two coordinates and needs no helper below.
constexpr DWORD D3DFVF_TEXTUREFORMAT2 = 0;
constexpr DWORD D3DFVF_TEXTUREFORMAT3 = 1;
constexpr DWORD D3DFVF_TEXTUREFORMAT4 = 2;
// For set 1 this is 3 << 18, or 0xC0000. The set must be 0 to 7, since set 8 would shift a 32-bit
// value by 32.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(DWORD set)
{
    return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE3(DWORD set)
{
    return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE4(DWORD set)
{
    return D3DFVF_TEXTUREFORMAT4 << (set * 2 + 16);
}

// FLOAT1 to FLOAT4 must stay consecutive: FLOAT1 + n - 1 is the type of n floats.
enum D3DDECLTYPE : uint8_t
{
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : uint8_t
{
    D3DDECLMETHOD_DEFAULT = 0,
};

enum D3DDECLUSAGE : uint8_t
{
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    // The highest usage, used as the upper bound when a declaration is read.
    D3DDECLUSAGE_SAMPLE = 13,
};

struct D3DVERTEXELEMENT9
{
    WORD Stream;
    WORD Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};

// A list ends where both Stream and Type match this entry.
constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// Elements of one declaration, the end marker included.
constexpr UINT MAXD3DDECLLENGTH = 64;
// Valid stream numbers are 0 to 15.
constexpr UINT D3D9_MAX_STREAMS = 16;
constexpr UINT D3D9_MAX_USER_CLIP_PLANES = 6;
