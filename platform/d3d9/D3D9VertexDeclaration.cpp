/*
 * Turns two descriptions of a vertex, an element list closed by an end marker and a flexible
 * vertex format word, into one vector of elements without the marker. The two static readers clear
 * the caller's vector first and return false for input they refuse, in which case the vector may
 * hold the elements accepted so far. TypeSize serves both: its 0 marks a type ReadElements
 * refuses, and its sizes place the elements ElementsFromFVF packs one after another.
 * GetDeclaration puts the marker back when the list is handed out.
 */
#include "d3d9/D3D9VertexDeclaration.h"

#include <algorithm>
#include <utility>

D3D9VertexDeclaration::D3D9VertexDeclaration(D3D9Device& device, std::vector<D3DVERTEXELEMENT9> elements)
    : D3D9DeviceChild(device), m_Elements(std::move(elements))
{
}

D3D9VertexDeclaration::~D3D9VertexDeclaration()
{
    m_Device.ForgetResource(this);
}

HRESULT D3D9VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    // The value in pNumElements is not read as a capacity: it is overwritten with the full count.
    // A caller can ask with a null pElement first, then pass an array of that many entries.
    if (pNumElements == nullptr)
        return D3DERR_INVALIDCALL;
    // One more than is stored, for the end marker: three elements are reported as 4, with
    // D3DDECL_END at index 3.
    const UINT count = static_cast<UINT>(m_Elements.size()) + 1;
    if (pElement != nullptr)
    {
        for (UINT i = 0; i + 1 < count; ++i)
            pElement[i] = m_Elements[i];
        pElement[count - 1] = D3DDECL_END;
    }
    *pNumElements = count;
    return D3D_OK;
}

UINT D3D9VertexDeclaration::TypeSize(uint8_t type)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

bool D3D9VertexDeclaration::ReadElements(const D3DVERTEXELEMENT9* pElements, std::vector<D3DVERTEXELEMENT9>& elements)
{
    elements.clear();
    if (pElements == nullptr)
        return false;
    for (UINT i = 0; i < MAXD3DDECLLENGTH; ++i)
    {
        const D3DVERTEXELEMENT9& e = pElements[i];
        // Tested before the range checks below, which would refuse the marker: its stream 0xFF is
        // above the limit and its type has size 0.
        if (e.Stream == D3DDECL_END.Stream && e.Type == D3DDECL_END.Type)
            return true;
        if (e.Stream >= D3D9_MAX_STREAMS || TypeSize(e.Type) == 0 || e.Method != D3DDECLMETHOD_DEFAULT ||
            e.Usage > D3DDECLUSAGE_SAMPLE)
            return false;
        // A pair of usage and index names one vertex input, so COLOR 0 and COLOR 1 can stand
        // together but two COLOR 0 cannot.
        for (const D3DVERTEXELEMENT9& earlier : elements)
        {
            if (earlier.Usage == e.Usage && earlier.UsageIndex == e.UsageIndex)
                return false;
        }
        elements.push_back(e);
    }
    // No marker among the first MAXD3DDECLLENGTH entries. As the marker takes one of the 64, a
    // list has at most 63 elements.
    return false;
}

bool D3D9VertexDeclaration::ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements)
{
    elements.clear();
    WORD offset = 0;
    // Appends at the running offset, so the order of the calls is the memory layout. XYZ, NORMAL
    // and one two-float texture set land at 0, 12 and 24.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + TypeSize(type));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position)
    {
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
    {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        // The codes rise in steps of 2 from XYZRHW (4): XYZB1 is 6 and gives 1, XYZB4 is 12 and
        // gives 4.
        DWORD betas = (position - D3DFVF_XYZRHW) / 2;
        const bool ubyte4 = (fvf & D3DFVF_LASTBETA_UBYTE4) != 0;
        const bool colour = (fvf & D3DFVF_LASTBETA_D3DCOLOR) != 0;
        // The last beta of a packed-index format holds the blend indices instead of a weight.
        const DWORD weights = ubyte4 || colour ? betas - 1 : betas;
        if (weights > 0)
            add(static_cast<uint8_t>(D3DDECLTYPE_FLOAT1 + std::min<DWORD>(weights, 4) - 1), D3DDECLUSAGE_BLENDWEIGHT,
                0);
        // Five weights fit no float type, so XYZB5 passes only when its last beta holds packed
        // indices, which leaves 4.
        if (weights > 4)
            return false;
        if (ubyte4)
            add(D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0);
        else if (colour)
            add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0);
        break;
    }
    default:
        return false;
    }
    if ((fvf & D3DFVF_NORMAL) != 0)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if ((fvf & D3DFVF_PSIZE) != 0)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if ((fvf & D3DFVF_DIFFUSE) != 0)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if ((fvf & D3DFVF_SPECULAR) != 0)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    // The field is four bits wide and could say 15; eight sets is the most a format has.
    const DWORD sets = std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (DWORD set = 0; set < sets; ++set)
    {
        // Ordered by the two-bit size code, where 0 means two floats and 3 means one.
        static constexpr uint8_t kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                              D3DDECLTYPE_FLOAT1};
        add(kTypes[(fvf >> (16 + set * 2)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(set));
    }
    return true;
}
