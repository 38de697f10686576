#pragma once
// A vertex declaration: which bytes of which stream feed which vertex input. Flexible vertex formats are turned into
// the same elements, all on stream 0, so one path binds both.

#include "d3d9/D3D9DeviceChild.h"

#include <vector>

class D3D9VertexDeclaration final : public D3D9DeviceChild<IDirect3DVertexDeclaration9>
{
public:
    D3D9VertexDeclaration(D3D9Device& device, std::vector<D3DVERTEXELEMENT9> elements);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    // Without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_Elements; }

    // The elements of a list ended by D3DDECL_END; false for a list Direct3D refuses (no end within
    // MAXD3DDECLLENGTH, a stream of 16 or more, an unknown type, a usage given twice).
    static bool ReadElements(const D3DVERTEXELEMENT9* pElements, std::vector<D3DVERTEXELEMENT9>& elements);
    // The elements Direct3D derives from a flexible vertex format; false for an unknown position code.
    static bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements);
    // Bytes of one element of the type, 0 for an unknown type.
    static UINT TypeSize(uint8_t type);

private:
    ~D3D9VertexDeclaration() override;

    std::vector<D3DVERTEXELEMENT9> m_Elements;
};
