#pragma once
// The shared definition of a UV animation: a grid of frames laid out in one texture, or a window that scrolls
// across it, and how a sprite's corners map onto the frame. A reference-counted resource stored one per "UVAD"
// file; particles and beams also embed one in each key frame.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/containers/V_ResourceManager.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/math/V_Color.h"

#include <cstdint>

class V_File;

constexpr uint32_t V_UV_ANIMATION_DATA_TAG = V_MakeFileTag('U', 'V', 'A', 'D');
constexpr float V_UV_ANIMATION_DATA_VERSION = 3.0f;
// The record of the newest version; version 1.0 lacks the last four bytes.
constexpr uint32_t V_UV_ANIMATION_RECORD_SIZE = 84;
constexpr uint32_t V_UV_ANIMATION_RECORD_SIZE_1 = 80;

enum V_UVAShape : int32_t
{
    V_UVA_SHAPE_INVALID = -1,
    V_UVA_SHAPE_QUAD,
    V_UVA_SHAPE_TRIANGLE_PAIR,
    V_UVA_SHAPE_TRIANGLE,
    V_UVA_SHAPE_TOTAL
};

enum V_UVAWrap : int32_t
{
    V_UVA_WRAP_INVALID = -1,
    V_UVA_WRAP_ONCE,
    V_UVA_WRAP_LOOP,
    V_UVA_WRAP_PING_PONG,
    V_UVA_WRAP_REVERSE_ONCE,
    V_UVA_WRAP_REVERSE_LOOP,
    V_UVA_WRAP_SCROLL,
    V_UVA_WRAP_TOTAL
};

enum V_UVARotation : int32_t
{
    V_UVA_ROTATION_INVALID = -1,
    V_UVA_ROTATION_0,
    V_UVA_ROTATION_90,
    V_UVA_ROTATION_180,
    V_UVA_ROTATION_270,
    V_UVA_ROTATION_TOTAL
};

enum V_UVAFlip : int32_t
{
    V_UVA_FLIP_INVALID = -1,
    V_UVA_FLIP_NONE,
    V_UVA_FLIP_LEFT_RIGHT,
    V_UVA_FLIP_TOP_BOTTOM,
    V_UVA_FLIP_BOTH,
    V_UVA_FLIP_TOTAL
};

enum V_UVAMirror : int32_t
{
    V_UVA_MIRROR_INVALID = -1,
    V_UVA_MIRROR_NONE,
    V_UVA_MIRROR_U,
    V_UVA_MIRROR_V,
    V_UVA_MIRROR_BOTH,
    V_UVA_MIRROR_TOTAL
};

enum V_UVARandomTurn : int32_t
{
    V_UVA_RANDOM_TURN_INVALID = -1,
    V_UVA_RANDOM_TURN_NONE,
    V_UVA_RANDOM_TURN_ROTATION,
    V_UVA_RANDOM_TURN_FLIP,
    V_UVA_RANDOM_TURN_BOTH,
    V_UVA_RANDOM_TURN_FLIP_LEFT_RIGHT,
    V_UVA_RANDOM_TURN_FLIP_TOP_BOTTOM,
    V_UVA_RANDOM_TURN_ALTERNATE_LEFT_RIGHT,
    V_UVA_RANDOM_TURN_ALTERNATE_TOP_BOTTOM,
    V_UVA_RANDOM_TURN_TOTAL
};

enum V_UVAFirstFrame : int32_t
{
    V_UVA_FIRST_FRAME_INVALID = -1,
    V_UVA_FIRST_FRAME_FIRST,
    V_UVA_FIRST_FRAME_RANDOM,
    V_UVA_FIRST_FRAME_START,
    V_UVA_FIRST_FRAME_LAST,
    V_UVA_FIRST_FRAME_TOTAL
};

enum V_UVAVertex : int32_t
{
    V_UVA_VERTEX_INVALID = -1,
    V_UVA_VERTEX_TOTAL = 4
};

// The four corners of a quad by role: r and s along the frame's bottom edge, q and p along its top edge.
struct V_UVACornerOrder
{
    uint32_t r = 0;
    uint32_t s = 0;
    uint32_t q = 0;
    uint32_t p = 0;
};

class V_UVAnimationData : public V_Resource
{
public:
    V_UVAnimationData();
    ~V_UVAnimationData() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;
    void CopyFrom(const V_UVAnimationData& source);

    // The "UVAD" image (header and record) on an open file, as the effect data file embeds it. A wrong header, a
    // short record or an enumeration outside its range fails; nothing of the definition changes then.
    bool ReadImage(V_File& file);
    bool WriteImage(V_File& file) const;
    static uint32_t GetImageSize() { return V_FILE_HEADER_SIZE + V_UV_ANIMATION_RECORD_SIZE; }

    void SetTexture(HVTEXTURE hTexture);
    void SetTextureID(int32_t textureID);
    // The readers: the texture just set was loaded by this identifier and holds one reference for it.
    void AdoptTextureID(int32_t textureID) { m_TextureID = textureID; }
    HVTEXTURE GetTexture() const { return m_hTexture; }
    int32_t GetTextureID() const { return m_TextureID; }

    void SetTotalFrames(uint32_t total) { m_TotalFrames = total ? total : 1; }
    uint32_t GetTotalFrames() const { return m_TotalFrames; }
    void SetNumFramesAcross(uint32_t across) { m_NumFramesAcross = across ? across : 1; }
    uint32_t GetNumFramesAcross() const { return m_NumFramesAcross; }
    void SetFrameTime(uint32_t ms) { m_FrameTime = ms; }
    uint32_t GetFrameTime() const { return m_FrameTime; }
    void SetFrameTimeSpread(uint32_t ms) { m_FrameTimeSpread = ms; }
    uint32_t GetFrameTimeSpread() const { return m_FrameTimeSpread; }

    void SetFrameWidth(float width);
    void SetFrameHeight(float height);
    void SetFrameSize(float width, float height);
    void GetFrameSize(float& width, float& height) const;
    void SetOriginU(float u);
    void SetOriginV(float v);
    void SetOrigin(float u, float v);
    void GetOrigin(float& u, float& v) const;
    void SetScrollSpeed(float u, float v);
    void GetScrollSpeed(float& u, float& v) const;
    void SetScrollSpeedSpread(float u, float v);
    void GetScrollSpeedSpread(float& u, float& v) const;

    void SetFirstFrameType(int32_t firstFrameType);
    int32_t GetFirstFrameType() const { return m_FirstFrameType; }
    void SetRotation(int32_t rotation);
    int32_t GetRotation() const { return m_Rotation; }
    void SetWrap(int32_t wrap);
    int32_t GetWrap() const { return m_Wrap; }
    void SetFlip(int32_t flip);
    int32_t GetFlip() const { return m_Flip; }
    void SetMirror(int32_t mirror);
    int32_t GetMirror() const { return m_Mirror; }
    void SetRandomTurn(int32_t randomTurn);
    int32_t GetRandomTurn() const { return m_RandomTurn; }
    void SetShape(int32_t shape);
    int32_t GetShape() const { return m_Shape; }

    void SetDataFlag(bool isSet) { m_DataFlag = isSet; }
    bool GetDataFlag() const { return m_DataFlag; }
    void SetTexelGap(bool isSet) { m_TexelGap = isSet; }
    bool HasTexelGap() const { return m_TexelGap; }
    float GetTexelWidth() const { return m_TexelWidth; }
    float GetTexelHeight() const { return m_TexelHeight; }

    bool IsScrolling() const { return m_Wrap == V_UVA_WRAP_SCROLL; }
    void GetFrameUVs(V_UV* pUVs, uint32_t frame, int32_t rotation, int32_t flip) const;
    void GetScrollUVs(V_UV* pUVs, int32_t rotation, int32_t flip, float offsetU, float offsetV) const;
    // The corner indices of a quad for a rotation and flip; a mirrored definition also writes its fixed corners.
    V_UVACornerOrder GetCornerOrder(int32_t rotation, int32_t flip, V_UV* pUVs) const;

    // Equal definitions: every stored field and the texture (floats exactly).
    bool operator==(const V_UVAnimationData& other) const;
    uint32_t GetMemorySize() const;

private:
    void ResetFields();
    bool ReadFromFile(V_File& file);
    bool WriteToFile(V_File& file) const;

    HVTEXTURE m_hTexture = nullptr;
    int32_t m_TextureID = -1;
    uint32_t m_TotalFrames = 1;
    uint32_t m_NumFramesAcross = 1;
    uint32_t m_FrameTime = 0;
    uint32_t m_FrameTimeSpread = 0;
    float m_OriginU = 0.0f;
    float m_OriginV = 0.0f;
    float m_FrameWidth = 1.0f;
    float m_FrameHeight = 1.0f;
    float m_ScrollSpeedU = 0.0f;
    float m_ScrollSpeedV = 0.0f;
    float m_ScrollSpeedSpreadU = 0.0f;
    float m_ScrollSpeedSpreadV = 0.0f;
    int32_t m_FirstFrameType = 0;
    int32_t m_Rotation = 0;
    int32_t m_Wrap = 0;
    int32_t m_Flip = 0;
    int32_t m_Mirror = 0;
    int32_t m_RandomTurn = 0;
    int32_t m_Shape = 0;
    bool m_DataFlag = true;
    bool m_TexelGap = false;
    float m_TexelWidth = 0.0f;
    float m_TexelHeight = 0.0f;
};

// The store of UV animation definitions by the row IDs of the game database's UVAs table.
using V_UVAnimationDataManager = V_ResourceManager<V_UVAnimationData>;
using V_UVAnimationDataHandle = V_UVAnimationDataManager::Handle;
