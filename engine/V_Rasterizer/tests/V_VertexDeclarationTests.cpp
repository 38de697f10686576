/*
 * Checks how vertex format words turn into Direct3D vertex declarations and into the offsets used
 * to write vertices in memory. The declaration tests pass zero-terminated lists with one format
 * word per stream, then compare the elements Direct3D gives back or expect a refusal. The helper
 * test needs no device: it builds V_VertexHelper straight from a format word and checks stride,
 * offsets and the format word of single components.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <cstring>
#include <tuple>
#include <vector>

using V_RasterizerTest::RasterizerFixture;

namespace
{
using V_VertexDeclarationTest = RasterizerFixture;

// GetDeclaration is called twice: without an array it reports the element count, then it fills an
// array of that size. The count includes the closing end element, so four real elements give a
// vector of five.
std::vector<D3DVERTEXELEMENT9> ElementsOf(const V_VertexDeclaration& declaration)
{
    UINT count = 0;
    declaration.GetDirect3DVertexDeclaration()->GetDeclaration(nullptr, &count);
    std::vector<D3DVERTEXELEMENT9> elements(count);
    declaration.GetDirect3DVertexDeclaration()->GetDeclaration(elements.data(), &count);
    return elements;
}
} // namespace

TEST_F(V_VertexDeclarationTest, StreamsNumberTheirTextureSetsOnFromTheEarlierStreams)
{
    // 0x142 is position, diffuse colour and one texture set of the default two floats. 0x30100 is
    // one texture set whose size bits ask for a single float. The zero ends the list.
    const DWORD list[] = {0x142, 0x30100, 0};
    const HVVERTEXDECLARATION handle = V_VertexDeclarationManager::CreateVertexDeclaration(list);
    ASSERT_NE(handle, V_INVALID_HANDLE);
    const V_VertexDeclaration* declaration = V_VertexDeclarationManager::GetVertexDeclaration(handle);
    // The merged word counts two sets (0x200), and the second stream's size bits move from set 0
    // to set 1: 0x30000 shifted by two is 0xC0000.
    EXPECT_EQ(declaration->GetFVFFlags(), 0xC0242u);
    EXPECT_EQ(declaration->GetNumTextureCoordinateSets(), 2u);

    struct Expected
    {
        WORD stream;
        WORD offset;
        uint8_t type;
        uint8_t usage;
        uint8_t usageIndex;
    };
    // Offsets start again at 0 in stream 1, while the texture usage index goes on to 1, because a
    // usage and index pair may appear only once in a declaration. The last row is Direct3D's end
    // marker.
    const Expected expected[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
                                 {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
                                 {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
                                 {1, 0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 1},
                                 {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0}};
    const std::vector<D3DVERTEXELEMENT9> elements = ElementsOf(*declaration);
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        EXPECT_EQ(std::tie(e.Stream, e.Offset, e.Type, e.Usage, e.UsageIndex),
                  std::tie(expected[i].stream, expected[i].offset, expected[i].type, expected[i].usage,
                           expected[i].usageIndex))
            << "element " << i;
    }
}

TEST_F(V_VertexDeclarationTest, BlendFormatsPlaceTheirIndicesAfterTheWeights)
{
    // Of the three blend values the last holds the packed indices, which leaves two float weights:
    // position 0 to 12, weights 12 to 20, indices at 20, normal at 24. The end marker is the fifth
    // element.
    const DWORD list[] = {D3DFVF_XYZB3 | V_FVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL, 0};
    V_VertexDeclaration declaration;
    ASSERT_TRUE(declaration.Create(list));
    const std::vector<D3DVERTEXELEMENT9> elements = ElementsOf(declaration);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[1].Type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_BLENDWEIGHT);
    EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_BLENDINDICES);
    EXPECT_EQ(elements[2].Offset, 20);
    EXPECT_EQ(elements[3].Offset, 24) << "the normal follows the position block";
    declaration.Kill();
}

TEST_F(V_VertexDeclarationTest, RefusesEmptyListsAndFiveBlendWeightsWithoutIndices)
{
    const DWORD empty[] = {0};
    EXPECT_EQ(V_VertexDeclarationManager::CreateVertexDeclaration(empty), V_INVALID_HANDLE);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_CreateVertexDeclaration), 0u);

    // Without the index flag all five values would be weights, and a declaration element holds
    // four floats at most.
    const DWORD five[] = {D3DFVF_XYZB5, 0};
    VorneTest::ExpectAssertion(u"currentFlags & V_FVF_LASTBETA_UBYTE4");
    EXPECT_EQ(V_VertexDeclarationManager::CreateVertexDeclaration(five), V_INVALID_HANDLE);

    // Seventeen elements: two streams of position, normal, point size and both colours, with three and four sets.
    const DWORD full = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
    // The texture sets add up to 3 + 4 = 7, within the eight Direct3D allows, so it is the element
    // count that stops this list.
    const DWORD many[] = {full | D3DFVF_TEX3, full | D3DFVF_TEX4, 0};
    VorneTest::ExpectAssertion(u"totalElements < V_MAX_DATA_ELEMENTS");
    EXPECT_EQ(V_VertexDeclarationManager::CreateVertexDeclaration(many), V_INVALID_HANDLE);
}

TEST(V_VertexHelper, LaysOutEveryComponentOfTheFormat)
{
    // 0x152 is position, normal, diffuse and one two-float set: 12 + 12 + 4 + 8 = 36 bytes.
    const V_VertexHelper helper(0x152);
    EXPECT_EQ(helper.m_Stride, 36u);
    EXPECT_EQ(helper.m_NormalOffsets[0], 12u);
    EXPECT_EQ(helper.m_NormalOffsets[1], 16u);
    EXPECT_EQ(helper.m_NormalOffsets[2], 20u);
    EXPECT_EQ(helper.m_DiffuseOffset, 24u);
    EXPECT_EQ(helper.m_TextureSetOffsets[0], 28u);
    ASSERT_EQ(helper.m_NumComponents, 4u);
    // Components come in vertex order, each with its own flag bits; together they give back 0x152.
    const DWORD components[] = {0x2, 0x10, 0x40, 0x100};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(helper.m_Components[i], components[i]) << i;
    // A component the format lacks gets a marker of its own, since slot 0 is a real slot.
    EXPECT_EQ(helper.m_ComponentSlots[V_VERTEX_COMPONENT_SPECULAR], V_VERTEX_HELPER_ABSENT);
    EXPECT_TRUE(helper.HasTwoCoordinates(0));
    EXPECT_EQ(helper.GetTextureCoordinateFVF(0), 0x100u);
    EXPECT_FALSE(helper.HasTextureCoordinateSet(1));

    // Vertex 2, set 0, second coordinate: 2 x 36 + 28 + 4 = 104.
    uint8_t data[3 * 36] = {};
    helper.SetTextureCoordinateY(data, 2, 0, 1.5f);
    float written = 0.0f;
    // Copied out byte by byte because the array has no float alignment to rely on.
    std::memcpy(&written, data + 104, 4);
    EXPECT_EQ(written, 1.5f);
    VorneTest::ExpectAssertion(u"coordinateSet < V_TEXTURE_COORDINATE_SET_TOTAL");
    helper.SetTextureCoordinateY(data, 2, 8, 1.0f);

    // One blend value with the index flag: the indices take the only slot, so no weight is left.
    // They sit at 12, after the position, and end the vertex at 16.
    const V_VertexHelper packed(0x1006);
    EXPECT_EQ(packed.m_Stride, 16u);
    EXPECT_EQ(packed.m_BlendWeightSize, 0u);
    EXPECT_EQ(packed.m_BlendIndexOffset, 12u);
    EXPECT_EQ(packed.m_Components[0], 0x1006u);

    // Sets 0 and 2 state one and four floats; set 1 states nothing and falls back to two floats, 8
    // bytes.
    const V_VertexHelper sets(D3DFVF_XYZ | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(2));
    EXPECT_EQ(sets.GetTextureCoordinateSize(0), 4u);
    EXPECT_EQ(sets.GetTextureCoordinateSize(1), 8u);
    EXPECT_EQ(sets.GetTextureCoordinateSize(2), 16u);
    EXPECT_EQ(sets.GetTextureCoordinateFVF(0), 0x30100u);
    // The size bits of set 2 are moved down to the place of set 0, 0x200000 to 0x20000, and joined
    // with 0x100 for one set.
    EXPECT_EQ(sets.GetTextureCoordinateFVF(2), 0x20100u);
    EXPECT_EQ(sets.m_Stride, 12u + 4 + 8 + 16);
    EXPECT_EQ(sets.m_Components[3], 0x20100u) << "each set's word is a one-set format";
}
