/*
 * Holds the state of a UV animation and turns a frame number or a scroll offset into texture
 * coordinates for a sprite's corners. The texture handle and m_TextureID work as a pair: an ID
 * other than -1 means the definition owes the texture manager one release, while -1 marks a handle
 * that is merely borrowed. Changing an owned texture therefore starts with ReleaseBuffer. The wrap
 * mode decides which of GetFrameUVs and GetScrollUVs writes anything, and for quads both take
 * their corner indices from GetCornerOrder, which applies rotation, flip and mirror.
 */
#include "V_Effects/data/V_UVAnimationData.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

#include <utility>

namespace
{
// The definition in the 32-bit layout the memory reports use: resource part, texture, counts, floats, enumerations,
// flags and texel sizes.
constexpr uint32_t kUVAnimationDataBytes = 116;
} // namespace

V_UVAnimationData::V_UVAnimationData()
{
    ResetFields();
}

V_UVAnimationData::~V_UVAnimationData()
{
    // Named with its class because virtual dispatch in a destructor does not reach a derived
    // override anyway.
    V_UVAnimationData::ReleaseBuffer();
}

// What a loaded definition holds is let go first, so a reset never strands a reference.
void V_UVAnimationData::Reset()
{
    ReleaseBuffer();
    V_Resource::Reset();
    ResetFields();
}

// Overwrites the handle without releasing it, so an owned texture has to be let go before this
// runs. The defaults describe a single frame that covers the whole texture and does not move, with
// each enumeration at its value 0.
void V_UVAnimationData::ResetFields()
{
    m_hTexture = nullptr;
    m_TextureID = -1;
    m_TotalFrames = 1;
    m_NumFramesAcross = 1;
    m_FrameTime = 0;
    m_FrameTimeSpread = 0;
    m_OriginU = m_OriginV = 0.0f;
    m_FrameWidth = m_FrameHeight = 1.0f;
    m_ScrollSpeedU = m_ScrollSpeedV = 0.0f;
    m_ScrollSpeedSpreadU = m_ScrollSpeedSpreadV = 0.0f;
    m_FirstFrameType = m_Rotation = m_Wrap = m_Flip = m_Mirror = m_RandomTurn = m_Shape = 0;
    m_DataFlag = true;
    m_TexelGap = false;
    m_TexelWidth = m_TexelHeight = 0.0f;
}

// Only a texture this definition loaded by identifier holds a reference of it.
void V_UVAnimationData::ReleaseBuffer()
{
    // A borrowed handle fails this test and stays in place; clearing the ID together with the
    // handle makes a second call do nothing.
    if (m_hTexture && m_TextureID != -1)
    {
        V_TextureManager::ReleaseTexture(m_hTexture);
        m_hTexture = nullptr;
        m_TextureID = -1;
    }
}

// Stores a borrowed handle and releases nothing. An owned texture must go through ReleaseBuffer
// beforehand, because setting the ID to -1 erases the record that a reference is held.
void V_UVAnimationData::SetTexture(HVTEXTURE hTexture)
{
    m_TextureID = -1;
    m_hTexture = hTexture;
    m_TexelWidth = m_TexelHeight = 0.0f;
    const V_Texture* pTexture = hTexture ? V_TextureManager::GetTexture(hTexture) : nullptr;
    // A texture without a width or height keeps texel sizes of 0 instead of dividing by zero. A
    // width of 256 gives 1 / 256 = 0.00390625.
    if (pTexture && pTexture->GetWidth() && pTexture->GetHeight())
    {
        m_TexelWidth = 1.0f / static_cast<float>(pTexture->GetWidth());
        m_TexelHeight = 1.0f / static_cast<float>(pTexture->GetHeight());
    }
}

void V_UVAnimationData::SetTextureID(int32_t textureID)
{
    ReleaseBuffer();
    if (textureID == -1)
        return;
    const HVTEXTURE hTexture = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID));
    V_ASSERT(hTexture != V_INVALID_HANDLE);
    if (!hTexture)
    {
        m_TextureID = -1;
        return;
    }
    // SetTexture resets m_TextureID to -1, so the ID must be assigned after it; in the other order
    // the loaded reference would never be released.
    SetTexture(hTexture);
    m_TextureID = textureID;
}

void V_UVAnimationData::CopyFrom(const V_UVAnimationData& source)
{
    // Copying onto itself would otherwise release the texture and clear the ID before they are
    // read as the source.
    if (&source == this)
        return;
    ReleaseBuffer();
    // An owned texture is loaded again by its ID so that the copy holds a reference of its own; a
    // borrowed handle is simply shared. The resource ID of the base class is not copied.
    if (source.m_TextureID != -1)
        SetTextureID(source.m_TextureID);
    else
        SetTexture(source.m_hTexture);
    m_TotalFrames = source.m_TotalFrames;
    m_NumFramesAcross = source.m_NumFramesAcross;
    m_FrameTime = source.m_FrameTime;
    m_FrameTimeSpread = source.m_FrameTimeSpread;
    m_OriginU = source.m_OriginU;
    m_OriginV = source.m_OriginV;
    m_FrameWidth = source.m_FrameWidth;
    m_FrameHeight = source.m_FrameHeight;
    m_ScrollSpeedU = source.m_ScrollSpeedU;
    m_ScrollSpeedV = source.m_ScrollSpeedV;
    m_ScrollSpeedSpreadU = source.m_ScrollSpeedSpreadU;
    m_ScrollSpeedSpreadV = source.m_ScrollSpeedSpreadV;
    m_FirstFrameType = source.m_FirstFrameType;
    m_Rotation = source.m_Rotation;
    m_Wrap = source.m_Wrap;
    m_Flip = source.m_Flip;
    m_Mirror = source.m_Mirror;
    m_RandomTurn = source.m_RandomTurn;
    m_Shape = source.m_Shape;
    m_DataFlag = source.m_DataFlag;
    m_TexelGap = source.m_TexelGap;
    m_TexelWidth = source.m_TexelWidth;
    m_TexelHeight = source.m_TexelHeight;
}

void V_UVAnimationData::SetFrameWidth(float width)
{
    // A width outside the range above 0 and up to 1 is ignored rather than clamped: after 0.25, a
    // call with 1.5 leaves 0.25. NaN fails the comparisons too.
    if (width > 0.0f && width <= 1.0f)
        m_FrameWidth = width;
}

void V_UVAnimationData::SetFrameHeight(float height)
{
    if (height > 0.0f && height <= 1.0f)
        m_FrameHeight = height;
}

// The two sizes are judged separately, so (0.5, 2.0) changes the width and keeps the old height.
void V_UVAnimationData::SetFrameSize(float width, float height)
{
    SetFrameWidth(width);
    SetFrameHeight(height);
}

void V_UVAnimationData::GetFrameSize(float& width, float& height) const
{
    width = m_FrameWidth;
    height = m_FrameHeight;
}

// Unlike a frame size, an origin out of range is clamped to the nearest end: 1.2 becomes 1.0 and
// -0.3 becomes 0.0.
void V_UVAnimationData::SetOriginU(float u)
{
    m_OriginU = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

void V_UVAnimationData::SetOriginV(float v)
{
    m_OriginV = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void V_UVAnimationData::SetOrigin(float u, float v)
{
    SetOriginU(u);
    SetOriginV(v);
}

void V_UVAnimationData::GetOrigin(float& u, float& v) const
{
    u = m_OriginU;
    v = m_OriginV;
}

// Stored without a range check, so negative speeds are kept as given.
void V_UVAnimationData::SetScrollSpeed(float u, float v)
{
    m_ScrollSpeedU = u;
    m_ScrollSpeedV = v;
}

void V_UVAnimationData::GetScrollSpeed(float& u, float& v) const
{
    u = m_ScrollSpeedU;
    v = m_ScrollSpeedV;
}

void V_UVAnimationData::SetScrollSpeedSpread(float u, float v)
{
    m_ScrollSpeedSpreadU = u;
    m_ScrollSpeedSpreadV = v;
}

void V_UVAnimationData::GetScrollSpeedSpread(float& u, float& v) const
{
    u = m_ScrollSpeedSpreadU;
    v = m_ScrollSpeedSpreadV;
}

// The asserts state the precondition, with both bounds exclusive: INVALID is -1 and TOTAL is 4,
// which leaves 0 to 3. The other enumeration setters follow the same pattern.
void V_UVAnimationData::SetFirstFrameType(int32_t firstFrameType)
{
    V_ASSERT(firstFrameType > V_UVA_FIRST_FRAME_INVALID);
    V_ASSERT(firstFrameType < V_UVA_FIRST_FRAME_TOTAL);
    m_FirstFrameType = firstFrameType;
}

void V_UVAnimationData::SetRotation(int32_t rotation)
{
    V_ASSERT(rotation > V_UVA_ROTATION_INVALID);
    V_ASSERT(rotation < V_UVA_ROTATION_TOTAL);
    m_Rotation = rotation;
}

// Choosing V_UVA_WRAP_SCROLL makes IsScrolling true, after which GetFrameUVs writes nothing and
// GetScrollUVs takes over.
void V_UVAnimationData::SetWrap(int32_t wrap)
{
    V_ASSERT(wrap > V_UVA_WRAP_INVALID);
    V_ASSERT(wrap < V_UVA_WRAP_TOTAL);
    m_Wrap = wrap;
}

void V_UVAnimationData::SetFlip(int32_t flip)
{
    V_ASSERT(flip > V_UVA_FLIP_INVALID);
    V_ASSERT(flip < V_UVA_FLIP_TOTAL);
    m_Flip = flip;
}

void V_UVAnimationData::SetMirror(int32_t mirror)
{
    V_ASSERT(mirror > V_UVA_MIRROR_INVALID);
    V_ASSERT(mirror < V_UVA_MIRROR_TOTAL);
    m_Mirror = mirror;
}

void V_UVAnimationData::SetRandomTurn(int32_t randomTurn)
{
    V_ASSERT(randomTurn > V_UVA_RANDOM_TURN_INVALID);
    V_ASSERT(randomTurn < V_UVA_RANDOM_TURN_TOTAL);
    m_RandomTurn = randomTurn;
}

void V_UVAnimationData::SetShape(int32_t shape)
{
    V_ASSERT(shape > V_UVA_SHAPE_INVALID);
    V_ASSERT(shape < V_UVA_SHAPE_TOTAL);
    m_Shape = shape;
}

// Picks the vertex index for each corner role by rotation, then swaps roles for the flip, so the
// flip acts on the already rotated order. Rotation 1 gives r, s, q, p = 2, 0, 3, 1; flip 1 then
// swaps r with s and q with p, giving 0, 2, 1, 3. Passing null for pUVs asks for the order alone.
V_UVACornerOrder V_UVAnimationData::GetCornerOrder(int32_t rotation, int32_t flip, V_UV* pUVs) const
{
    V_UVACornerOrder order;
    switch (rotation)
    {
    case 0:
        order = {0, 1, 2, 3};
        break;
    case 1:
        order = {2, 0, 3, 1};
        break;
    case 2:
        order = {3, 2, 1, 0};
        break;
    case 3:
        order = {1, 3, 0, 2};
        break;
    default:
        break;
    }
    switch (flip)
    {
    case 1:
        std::swap(order.r, order.s);
        std::swap(order.q, order.p);
        break;
    case 2:
        std::swap(order.r, order.q);
        std::swap(order.s, order.p);
        break;
    case 3:
        // Both flips together equal a half turn: 0, 1, 2, 3 becomes 3, 2, 1, 0, the same order as
        // rotation 2.
        std::swap(order.r, order.p);
        std::swap(order.s, order.q);
        break;
    default:
        break;
    }
    // A mirrored quad spans two periods in the mirrored direction whatever the frame.
    if (pUVs && m_Mirror >= V_UVA_MIRROR_U && m_Mirror <= V_UVA_MIRROR_BOTH)
    {
        // Mirroring in U alone gives u from 0 to 2 and v from 0 to 1; the frame size and origin
        // play no part.
        const float u = m_Mirror == V_UVA_MIRROR_V ? 1.0f : 2.0f;
        const float v = m_Mirror == V_UVA_MIRROR_U ? 1.0f : 2.0f;
        pUVs[order.r].Set(0.0f, v);
        pUVs[order.s].Set(u, v);
        pUVs[order.q].Set(0.0f, 0.0f);
        pUVs[order.p].Set(u, 0.0f);
    }
    return order;
}

// Finds the frame's cell in the grid, then writes its corners, with v growing from the top edge to
// the bottom. With 4 across, a frame size of 0.25 by 0.5, origin 0 and no gap, quad frame 6 is
// column 2, row 1, so it spans u 0.5 to 0.75 and v 0.5 to 1.0. The array needs four entries for a
// quad and three for the triangle shapes, which ignore rotation and flip.
void V_UVAnimationData::GetFrameUVs(V_UV* pUVs, uint32_t frame, int32_t rotation, int32_t flip) const
{
    V_ASSERT(frame < m_TotalFrames);
    V_ASSERT(m_NumFramesAcross);
    V_ASSERT(m_TotalFrames);
    V_ASSERT(pUVs);
    if (!pUVs || frame >= m_TotalFrames || m_NumFramesAcross == 0 || IsScrolling())
        return;
    // Widened to 64 bits so that 2 * across cannot wrap for a large frames-across value.
    const uint64_t across = m_NumFramesAcross;
    const uint64_t column = frame % across;
    // Each cell of a triangle pair holds two frames, so a row of cells uses up 2 * across frame
    // numbers.
    const uint64_t row = m_Shape == V_UVA_SHAPE_TRIANGLE_PAIR ? frame / (2 * across) : frame / across;
    // The gap widens the step between cells but not the frame itself: width 0.25 on a 256-texel
    // texture steps by 0.25390625, so column 2 starts at 0.5078125 from the origin.
    const float stepU = m_FrameWidth + (m_TexelGap ? m_TexelWidth : 0.0f);
    const float stepV = m_FrameHeight + (m_TexelGap ? m_TexelHeight : 0.0f);
    const float fu = m_OriginU + static_cast<float>(column) * stepU;
    const float fv = m_OriginV + static_cast<float>(row) * stepV;
    const float w = m_FrameWidth;
    const float h = m_FrameHeight;
    switch (m_Shape)
    {
    case V_UVA_SHAPE_TRIANGLE_PAIR:
        // The first half of a row's frames takes one triangle of each cell and the second half the
        // other. With 4 across, frame 2 and frame 6 share column 2 of row 0, and 6 % 8 = 6 selects
        // the second triangle.
        if (frame % (2 * across) < across)
        {
            pUVs[0].Set(fu, fv + h);
            pUVs[1].Set(fu + w, fv + h);
            pUVs[2].Set(fu, fv);
        }
        else
        {
            pUVs[0].Set(fu + w, fv);
            pUVs[1].Set(fu, fv);
            pUVs[2].Set(fu + w, fv + h);
        }
        break;
    case V_UVA_SHAPE_TRIANGLE:
        pUVs[0].Set(fu, fv + h);
        pUVs[1].Set(fu + w, fv + h);
        pUVs[2].Set(fu + w * 0.5f, fv);
        break;
    default:
    {
        const V_UVACornerOrder order = GetCornerOrder(rotation, flip, pUVs);
        // GetCornerOrder has already written the mirrored corners, and the frame corners below
        // would overwrite them.
        if (m_Mirror != V_UVA_MIRROR_NONE)
            break;
        pUVs[order.r].Set(fu, fv + h);
        pUVs[order.s].Set(fu + w, fv + h);
        pUVs[order.q].Set(fu, fv);
        pUVs[order.p].Set(fu + w, fv);
        break;
    }
    }
}

void V_UVAnimationData::GetScrollUVs(V_UV* pUVs, int32_t rotation, int32_t flip, float offsetU, float offsetV) const
{
    V_ASSERT(pUVs);
    if (!pUVs || !IsScrolling())
        return;
    const float w = m_FrameWidth;
    const float h = m_FrameHeight;
    switch (m_Shape)
    {
    // With no frame number to choose by, a scrolling pair uses the first triangle's layout.
    case V_UVA_SHAPE_TRIANGLE_PAIR:
        pUVs[0].Set(offsetU, offsetV + h);
        pUVs[1].Set(offsetU + w, offsetV + h);
        pUVs[2].Set(offsetU, offsetV);
        break;
    case V_UVA_SHAPE_TRIANGLE:
        pUVs[0].Set(offsetU, offsetV + h);
        pUVs[1].Set(offsetU + w, offsetV + h);
        pUVs[2].Set(offsetU + w * 0.5f, offsetV);
        break;
    default:
    {
        const V_UVACornerOrder order = GetCornerOrder(rotation, flip, pUVs);
        if (m_Mirror != V_UVA_MIRROR_NONE)
        {
            // GetCornerOrder rewrites the fixed corners on each call, so the offset does not build
            // up between calls. Mirrored in U with offsetU 0.25, u runs from 0.25 to 2.25.
            for (uint32_t corner : {order.r, order.s, order.q, order.p})
                pUVs[corner].Set(pUVs[corner].u + offsetU, pUVs[corner].v + offsetV);
            break;
        }
        pUVs[order.r].Set(offsetU, offsetV + h);
        pUVs[order.s].Set(offsetU + w, offsetV + h);
        pUVs[order.q].Set(offsetU, offsetV);
        pUVs[order.p].Set(offsetU + w, offsetV);
        break;
    }
    }
}

// The same texture held by ID in one definition and borrowed in the other compares unequal, since
// the IDs differ. Texel sizes are left out because SetTexture derives them from the texture, and
// the resource ID is not compared either.
bool V_UVAnimationData::operator==(const V_UVAnimationData& other) const
{
    return m_hTexture == other.m_hTexture && m_TextureID == other.m_TextureID && m_TotalFrames == other.m_TotalFrames &&
           m_NumFramesAcross == other.m_NumFramesAcross && m_FrameTime == other.m_FrameTime &&
           m_FrameTimeSpread == other.m_FrameTimeSpread && m_OriginU == other.m_OriginU &&
           m_OriginV == other.m_OriginV && m_FrameWidth == other.m_FrameWidth && m_FrameHeight == other.m_FrameHeight &&
           m_ScrollSpeedU == other.m_ScrollSpeedU && m_ScrollSpeedV == other.m_ScrollSpeedV &&
           m_ScrollSpeedSpreadU == other.m_ScrollSpeedSpreadU && m_ScrollSpeedSpreadV == other.m_ScrollSpeedSpreadV &&
           m_FirstFrameType == other.m_FirstFrameType && m_Rotation == other.m_Rotation && m_Wrap == other.m_Wrap &&
           m_Flip == other.m_Flip && m_Mirror == other.m_Mirror && m_RandomTurn == other.m_RandomTurn &&
           m_Shape == other.m_Shape && m_DataFlag == other.m_DataFlag && m_TexelGap == other.m_TexelGap;
}

uint32_t V_UVAnimationData::GetMemorySize() const
{
    // A fixed figure that does not depend on the frame count or on whether a texture is held.
    return kUVAnimationDataBytes;
}
