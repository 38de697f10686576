// The terrain's section of the level file: written as version 105, read in versions 100 to 105. The section
// carries no length, so every reader consumes exactly what its writer wrote; everything derived is rebuilt.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_TerrainExtensionChannel.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/V_TerrainTextureChannel.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"
#include "V_Terrain/V_TerrainVertexBlock.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
// The legacy texture records fill three fixed channels by position; their expected cell sizes and flags.
struct LegacyChannel
{
    uint32_t record;
    uint32_t tiles;
    bool common;
};
constexpr LegacyChannel LEGACY_CHANNELS[3] = {{0, 4, false}, {1, 64, true}, {3, 4, false}};

bool ReadName(V_File& file, V_String& name)
{
    return V_ReadStringRecord(file, name);
}

bool SkipBytes(V_File& file, uint64_t bytes)
{
    uint64_t remaining = 0;
    return V_GetRemainingBytes(file, remaining) && bytes <= remaining && file.Skip(static_cast<int64_t>(bytes));
}
} // namespace

// --- Writing ----------------------------------------------------------------------------------------------------

bool V_Terrain::WriteToFile(V_File& file, const std::vector<uint8_t>* pPackedVertexBlock)
{
    MarkPassesToDraw();
    V_ASSERT(file.IsOpenWritable());
    if (!V_WriteU32(file, V_TERRAIN_SECTION_VERSION) || !V_WriteF32(file, m_GridResolution) ||
        !V_WriteF32(file, m_WorldWidth) || !V_WriteF32(file, m_WorldDepth) || !V_WriteVector(file, m_Origin) ||
        !m_TerrainSetName.WriteToFile(file) || !V_WriteU32(file, m_TerrainSetID) ||
        !V_WriteU32(file, m_ShadowColor.GetPacked()) ||
        !V_WritePackedBlock(file, pPackedVertexBlock ? *pPackedVertexBlock : PackVertexBlock()))
        return false;
    if (!V_WriteU8(file, 0) || !V_WriteU32(file, m_NumTextureChannels) ||
        !V_WriteU32(file, m_NumNonCommonTextureChannels))
        return false;
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        if (!m_pTextureChannels[i].WriteToFile(file))
            return false;
    if (!V_WriteU32(file, m_NumTextureCoordinateSets))
        return false;
    for (uint32_t i = 0; i < m_NumTextureCoordinateSets; ++i)
        if (!m_pTextureCoordinateSets[i].WriteToFile(file))
            return false;
    // Terrains keep no extension channel: a channel never made writes the empty record.
    const V_TerrainExtensionChannel extensionChannel;
    if (!m_CompositionChannel.WriteToFile(file) || !extensionChannel.WriteToFile(file))
        return false;
    const uint32_t fields[] = {m_NumActiveTextureCoordinateSets,
                               m_NumTilesAcrossPerSubQuadTree,
                               m_NumTilesDeepPerSubQuadTree,
                               m_NumTilesAcrossPerSubQuadTreeLeafNode,
                               m_NumTilesDeepPerSubQuadTreeLeafNode,
                               m_MaxTilesAcrossPerLeafNode,
                               m_MaxTilesDeepPerLeafNode,
                               m_NumDrawPasses};
    if (!V_WriteU8(file, 0))
        return false;
    for (uint32_t field : fields)
        if (!V_WriteU32(file, field))
            return false;
    if (!WritePasses(file) || !V_WriteU32(file, m_CompositionTypes.GetSize()))
        return false;
    V_CopyList<V_TerrainCompositionType>::Node* hNode = nullptr;
    for (const V_TerrainCompositionType* pType = m_CompositionTypes.GetHead(hNode); pType;
         pType = m_CompositionTypes.GetNextNode(hNode))
        if (!V_WriteU8(file, pType->m_CompositionKey) || !V_WriteU32(file, pType->m_Value))
            return false;
    return true;
}

// The five stored words of every vertex, as one compressed block.
std::vector<uint8_t> V_Terrain::PackVertexBlock() const
{
    return V_PackVertexBlock(m_pTerrainVertices, m_pTerrainVertices ? m_NumVertsAcross * m_NumVertsDeep : 0);
}

std::vector<uint8_t> V_Terrain::GetVertexRecords() const
{
    return V_VertexBlockRecords(m_pTerrainVertices, m_pTerrainVertices ? m_NumVertsAcross * m_NumVertsDeep : 0);
}

// The materials are written as copies without textures: the file keeps none, and the live materials keep theirs,
// so the terrain stays textured after a save.
bool V_Terrain::WritePasses(V_File& file) const
{
    for (uint32_t curPass = 0; curPass < m_NumDrawPasses; ++curPass)
    {
        const V_TerrainDrawPass& pass = m_pDrawPasses[curPass];
        if (!V_WriteU32(file, pass.m_NumStages))
            return false;
        for (uint32_t stage = 0; stage < pass.m_NumStages; ++stage)
            if (!V_WriteU32(file, pass.m_TextureChannelIndices[stage]) ||
                !V_WriteU32(file, pass.m_TextureCoordinateSetIndices[stage]))
                return false;
        const V_Material* pMaterial = V_MaterialManager::GetMaterial(pass.m_hMaterial);
        V_ASSERT(pMaterial);
        if (!pMaterial)
            return false;
        V_Material stored(*pMaterial);
        for (uint32_t sampler = 0; sampler < V_MATERIAL_STAGE_TOTAL; ++sampler)
            stored.SetTexture(sampler, V_INVALID_HANDLE);
        if (!stored.Write(file))
            return false;
    }
    return true;
}

// A leaf that draws fewer passes than the terrain is marked in the patch of its first tile: the coordinate set of
// the first pass it does not draw gets the offsets V_MAX_FLOAT there. Only a set with offsets can carry a mark.
void V_Terrain::MarkPassesToDraw()
{
    for (uint32_t j = 0; j < m_SuperQuadTree.GetNumSubQuadTreesDeep(); ++j)
        for (uint32_t i = 0; i < m_SuperQuadTree.GetNumSubQuadTreesAcross(); ++i)
        {
            V_TerrainSubQuadTree* pSubQuadTree = m_SuperQuadTree.GetSubQuadTree(i, j);
            for (uint32_t leaf = 0; leaf < pSubQuadTree->GetNumLeafNodesAssigned(); ++leaf)
            {
                V_TerrainSubQuadTreeLeafNode* pLeafNode = pSubQuadTree->GetLeafNode(leaf);
                V_ASSERT(pLeafNode->m_NumPassesToDraw >= 1);
                const uint32_t passes = pLeafNode->m_NumPassesToDraw;
                if (passes >= m_NumDrawPasses)
                    continue;
                const uint32_t setIndex = m_pDrawPasses[passes].m_TextureCoordinateSetIndices[0];
                if (setIndex >= m_NumTextureCoordinateSets || !m_pTextureCoordinateSets[setIndex].UsesOffsets())
                    continue;
                SetTextureOffsets(setIndex, pLeafNode->GetTileX(), pLeafNode->GetTileY(), V_MAX_FLOAT, V_MAX_FLOAT);
                pLeafNode->m_NumPassesToDraw = passes;
            }
        }
}

// --- Reading ----------------------------------------------------------------------------------------------------

bool V_Terrain::ReadFromFile(V_File& file)
{
    return ReadFromFileUnbuilt(file) && BuildAfterRead();
}

bool V_Terrain::ReadFromFileUnbuilt(V_File& file)
{
    V_ASSERT(file.IsOpen());
    if (!file.IsOpen())
        return false;
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    // An unknown version is refused like any other bad section: the level that holds it does not load.
    if (version < 100 || version > V_TERRAIN_SECTION_VERSION)
        return false;
    m_BuildPending = ReadSection(file, version);
    if (!m_BuildPending)
        m_pPendingVertexBlock.Reset();
    return m_BuildPending;
}

// The quad trees and everything drawn are built from the vertices, once the block has exploded.
bool V_Terrain::BuildAfterRead()
{
    if (!m_BuildPending)
        return false;
    m_BuildPending = false;
    V_OwnedPtr<V_VertexBlockReader> pBlock = std::move(m_pPendingVertexBlock);
    if (!pBlock || !pBlock->WaitForExplode())
        return false;
    // The vertices are made from their records in one pass over them; a block of another count leaves them as made.
    const uint8_t* pRecords = pBlock->GetRecords(m_NumVertsAcross * m_NumVertsDeep);
    AllocateVertices(pRecords);
    pBlock.Reset();
    if (!pRecords)
        return false;
    FinishLoad();
    return m_SuperQuadTree.GetNumSubQuadTrees() > 0;
}

bool V_Terrain::ReadSection(V_File& file, uint32_t version)
{
    Kill();
    float resolution = 0.0f, width = 0.0f, depth = 0.0f;
    V_Vector origin;
    V_String name;
    uint32_t terrainSetID = V_MAX_ULONG, shadowColor = m_ShadowColor.GetPacked();
    if (!V_ReadF32(file, resolution) || !V_ReadF32(file, width) || !V_ReadF32(file, depth) ||
        !V_ReadVector(file, origin) || !ReadName(file, name) || !V_ReadU32(file, terrainSetID) ||
        (version >= 102 && !V_ReadU32(file, shadowColor)))
        return false;
    if (!AllocateGrid(resolution, width, depth, origin, &file))
        return false;
    m_Origin = origin;
    m_TerrainSetName = name;
    m_TerrainSetID = terrainSetID;
    m_ShadowColor = V_Color(shadowColor);
    if (version <= 104)
    {
        LoadCompositionTypes();
        m_NumActiveTextureCoordinateSets = 0;
    }
    uint8_t reserved = 0;
    if (version >= 104 && !V_ReadU8(file, reserved))
        return false;
    if (version <= 102)
        return ReadLegacyTextures(file, version);

    if (!ReadTextureChannels(file) || !ReadTextureCoordinateSets(file) || !BuildShadowColorMap())
        return false;
    V_TerrainExtensionChannel extensionChannel;
    if (!m_CompositionChannel.ReadFromFile(this, file) || !extensionChannel.ReadFromFile(this, file))
        return false;
    uint32_t leafAcross = 0, leafDeep = 0;
    // A vertex layout streams at most eight coordinate sets.
    if (version >= 105 && (!V_ReadU8(file, reserved) || !V_ReadU32(file, m_NumActiveTextureCoordinateSets) ||
                           m_NumActiveTextureCoordinateSets > V_TERRAIN_MAX_STREAMED_COORDINATE_SETS))
        return false;
    if (!V_ReadU32(file, m_NumTilesAcrossPerSubQuadTree) || !V_ReadU32(file, m_NumTilesDeepPerSubQuadTree) ||
        !V_ReadU32(file, leafAcross) || !V_ReadU32(file, leafDeep))
        return false;
    if (version >= 105 &&
        (!V_ReadU32(file, m_MaxTilesAcrossPerLeafNode) || !V_ReadU32(file, m_MaxTilesDeepPerLeafNode)))
        return false;
    if (!ReadPasses(file) || !CreatePassMaterials(m_NumDrawPasses))
        return false;
    return version < 105 || ReadCompositionTypes(file);
}

// The count of channels that are not common is counted again from the channels themselves.
bool V_Terrain::ReadTextureChannels(V_File& file)
{
    uint32_t numChannels = 0, numNonCommon = 0;
    // A channel record takes at least its version, two sizes and a flag.
    if (!V_ReadCount(file, 13, numChannels) || !V_ReadU32(file, numNonCommon))
        return false;
    m_NumTextureChannels = numChannels;
    if (numChannels > 0)
        m_pTextureChannels = V_NewArray<V_TerrainTextureChannel>(numChannels, u"V_TerrainFile.cpp", __LINE__);
    for (uint32_t i = 0; i < numChannels; ++i)
    {
        if (!m_pTextureChannels[i].ReadFromFile(this, file))
            return false;
        if (!m_pTextureChannels[i].IsCommonToEntireTerrain())
            ++m_NumNonCommonTextureChannels;
    }
    return true;
}

bool V_Terrain::ReadTextureCoordinateSets(V_File& file)
{
    uint32_t numSets = 0;
    // A set record takes at least five words and four coordinates.
    if (!V_ReadCount(file, 52, numSets))
        return false;
    m_NumTextureCoordinateSets = numSets;
    if (numSets > 0)
        m_pTextureCoordinateSets = V_NewArray<V_TerrainTextureCoordinateSet>(numSets, u"V_TerrainFile.cpp", __LINE__);
    for (uint32_t i = 0; i < numSets; ++i)
        if (!m_pTextureCoordinateSets[i].ReadFromFile(this, file))
            return false;
    return true;
}

// Stage indices name an existing channel and coordinate set, or none.
bool V_Terrain::ReadPasses(V_File& file)
{
    uint32_t numPasses = 0;
    if (!V_ReadU32(file, numPasses) || numPasses > V_TERRAIN_MAX_DRAW_PASSES)
        return false;
    m_NumDrawPasses = numPasses;
    for (uint32_t curPass = 0; curPass < numPasses; ++curPass)
    {
        V_TerrainDrawPass& pass = m_pDrawPasses[curPass];
        if (!V_ReadU32(file, pass.m_NumStages) || pass.m_NumStages > V_TERRAIN_MAX_TEXTURES_PER_PASS)
            return false;
        for (uint32_t stage = 0; stage < pass.m_NumStages; ++stage)
        {
            uint32_t& channel = pass.m_TextureChannelIndices[stage];
            uint32_t& set = pass.m_TextureCoordinateSetIndices[stage];
            if (!V_ReadU32(file, channel) || !V_ReadU32(file, set) ||
                (channel != V_MAX_ULONG && channel >= m_NumTextureChannels) ||
                (set != V_MAX_ULONG && set >= m_NumTextureCoordinateSets))
                return false;
        }
        pass.m_hMaterial = V_MaterialManager::CreateMaterial();
        V_ASSERT(m_pDrawPasses[curPass].m_hMaterial != V_INVALID_HANDLE);
        V_Material* pMaterial = V_MaterialManager::GetMaterial(pass.m_hMaterial);
        V_ASSERT(pMaterial);
        if (!pMaterial || !pMaterial->Read(file))
            return false;
    }
    return true;
}

bool V_Terrain::ReadCompositionTypes(V_File& file)
{
    uint32_t count = 0;
    if (!V_ReadCount(file, 5, count))
        return false;
    m_CompositionTypes.Reset(std::max(count, 1u), 5);
    for (uint32_t i = 0; i < count; ++i)
    {
        V_TerrainCompositionType type;
        if (!V_ReadU8(file, type.m_CompositionKey) || !V_ReadU32(file, type.m_Value))
            return false;
        m_CompositionTypes.AddTail(type);
    }
    TableCompositionTypes();
    return true;
}

void V_Terrain::TableCompositionTypes()
{
    std::fill(std::begin(m_CompositionTypeTable), std::end(m_CompositionTypeTable), nullptr);
    V_CopyList<V_TerrainCompositionType>::Node* hNode = nullptr;
    for (const V_TerrainCompositionType* pType = m_CompositionTypes.GetHead(hNode); pType;
         pType = m_CompositionTypes.GetNextNode(hNode))
        m_CompositionTypeTable[pType->m_CompositionKey] = hNode;
}

// Versions 100 to 102 kept three fixed channels and two coordinate sets in a block of texture records.
bool V_Terrain::ReadLegacyTextures(V_File& file, uint32_t version)
{
    if (version >= 101)
    {
        // Old records, read past: u32, u32, u8, a bit array (set-bit count, bit count, words), three floats.
        uint32_t numOldRecords = 0;
        if (!V_ReadCount(file, 29, numOldRecords))
            return false;
        for (uint32_t i = 0; i < numOldRecords; ++i)
        {
            uint32_t numBits = 0;
            if (!SkipBytes(file, 13) || !V_ReadU32(file, numBits) ||
                !SkipBytes(file, (uint64_t(numBits) + 31) / 32 * 4) || !SkipBytes(file, 12))
                return false;
        }
    }
    uint32_t numRecords = 0, unused = 0;
    if (!V_ReadCount(file, 17, numRecords) || !V_ReadU32(file, unused))
        return false;

    m_NumTextureChannels = 3;
    m_NumNonCommonTextureChannels = 2;
    m_pTextureChannels = V_NewArray<V_TerrainTextureChannel>(3, u"V_TerrainFile.cpp", __LINE__);
    for (uint32_t i = 0; i < 3; ++i)
        if (!m_pTextureChannels[i].Init(this, LEGACY_CHANNELS[i].tiles, LEGACY_CHANNELS[i].tiles,
                                        LEGACY_CHANNELS[i].common))
            return false;
    for (uint32_t record = 0; record < numRecords; ++record)
    {
        uint32_t recordVersion = 0, numCoordinates = 0, across = 0, deep = 0;
        uint8_t common = 0, unusedFlag = 0;
        if (!V_ReadU32(file, recordVersion) || !V_ReadU32(file, numCoordinates) || !V_ReadU32(file, across) ||
            !V_ReadU32(file, deep) || !V_ReadU8(file, common) || (recordVersion > 100 && !V_ReadU8(file, unusedFlag)))
            return false;
        if (across == 0 || deep == 0)
            return false;
        const uint64_t numCells = uint64_t(V_CeilDivide(m_NumTilesAcross, across)) * V_CeilDivide(m_NumTilesDeep, deep);
        const LegacyChannel* pChannel = std::find_if(std::begin(LEGACY_CHANNELS), std::end(LEGACY_CHANNELS),
                                                     [record](const LegacyChannel& c) { return c.record == record; });
        if (pChannel == std::end(LEGACY_CHANNELS))
        {
            if (!SkipBytes(file, numCells * 4))
                return false;
        }
        else
        {
            // A record that does not fit its channel cannot be placed in it.
            if (across != pChannel->tiles || deep != pChannel->tiles || (common != 0) != pChannel->common)
                return false;
            uint64_t remaining = 0;
            if (!V_GetRemainingBytes(file, remaining) || numCells * 4 > remaining)
                return false;
            V_TerrainTextureChannel& channel = m_pTextureChannels[pChannel - LEGACY_CHANNELS];
            for (uint32_t currentTexture = 0; currentTexture < numCells; ++currentTexture)
            {
                int32_t textureID = V_INVALID_RESOURCE_ID;
                if (!V_ReadI32(file, textureID))
                    return false;
                channel.ReadTextureID(currentTexture, textureID);
            }
        }
        if (!SkipBytes(file, (uint64_t(across) + 1) * (uint64_t(deep) + 1) * numCoordinates * 4))
            return false;
    }

    m_NumTextureCoordinateSets = 2;
    m_pTextureCoordinateSets = V_NewArray<V_TerrainTextureCoordinateSet>(2, u"V_TerrainFile.cpp", __LINE__);
    if (!m_pTextureCoordinateSets[0].Init(this, 4, 4, 2, true) ||
        !m_pTextureCoordinateSets[1].Init(this, 64, 64, 2, true))
        return false;
    ResetTextureCoordinateSets();
    if (!BuildShadowColorMap())
        return false;
    V_TerrainExtensionChannel extensionChannel;
    uint32_t leafAcross = 0, leafDeep = 0;
    if (!m_CompositionChannel.ReadFromFile(this, file) || !extensionChannel.ReadFromFile(this, file) ||
        !V_ReadU32(file, m_NumTilesAcrossPerSubQuadTree) || !V_ReadU32(file, m_NumTilesDeepPerSubQuadTree) ||
        !V_ReadU32(file, leafAcross) || !V_ReadU32(file, leafDeep) || !SkipBytes(file, 12))
        return false;
    if (!CreatePassMaterials(0))
        return false;
    m_NumDrawPasses = 1;
    V_TerrainDrawPass& pass = m_pDrawPasses[0];
    pass.m_NumStages = 2;
    pass.m_TextureChannelIndices[0] = 0;
    pass.m_TextureCoordinateSetIndices[0] = 0;
    pass.m_TextureChannelIndices[1] = 1;
    pass.m_TextureCoordinateSetIndices[1] = 1;
    V_Material* pMaterial = V_MaterialManager::GetMaterial(pass.m_hMaterial);
    return pMaterial && pMaterial->Read(file);
}

// The surface first (it notes every vertex), then quad trees from the leaf size (the stored one is informative; they
// give the leaves their textures and compute every sphere, which settles those notes), the per-leaf pass counts from
// the marks, then the buffers.
void V_Terrain::FinishLoad()
{
    if (!m_pTerrainVertices)
        return;
    RebuildSurface();
    if (!InitQuadTrees(m_NumTilesAcrossPerSubQuadTree, m_NumTilesDeepPerSubQuadTree, m_MaxTilesAcrossPerLeafNode,
                       m_MaxTilesDeepPerLeafNode))
        return;
    RestorePassesToDraw();
    // The surface rebuild above wrote every vertex's compact height and normal.
    MakeBuffers(true, true);
    for (uint32_t i = 0; i < V_TERRAIN_NUM_DRAW_CALLS; ++i)
        m_pDrawCalls[i].Reset();
}

// A leaf draws every pass up to the first whose stage-0 set carries the mark in the patch of its first tile, and at
// least one: writers never mark the first pass, so a mark there (or a terrain without passes) is a damaged file.
// Each tree's leaves read the coordinate sets and write only their own counts, so the trees go side by side.
void V_Terrain::RestorePassesToDraw()
{
    const uint32_t across = m_SuperQuadTree.GetNumSubQuadTreesAcross();
    V_ParallelFor(
        across * m_SuperQuadTree.GetNumSubQuadTreesDeep(),
        [&](uint32_t index)
        {
            V_TerrainSubQuadTree* pSubQuadTree = m_SuperQuadTree.GetSubQuadTree(index % across, index / across);
            V_ASSERT(pSubQuadTree);
            for (uint32_t leaf = 0; pSubQuadTree && leaf < pSubQuadTree->GetNumLeafNodesAssigned(); ++leaf)
            {
                V_TerrainSubQuadTreeLeafNode* pLeafNode = pSubQuadTree->GetLeafNode(leaf);
                pLeafNode->m_NumPassesToDraw = std::max(m_NumDrawPasses, 1u);
                for (uint32_t pass = 1; pass < m_NumDrawPasses; ++pass)
                {
                    const uint32_t setIndex = m_pDrawPasses[pass].m_TextureCoordinateSetIndices[0];
                    if (setIndex >= m_NumTextureCoordinateSets || !m_pTextureCoordinateSets[setIndex].UsesOffsets())
                        continue;
                    const V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[setIndex];
                    const uint32_t patch = set.GetPatchIndex(pLeafNode->GetTileX(), pLeafNode->GetTileY());
                    if (set.GetUOffset(patch) == V_MAX_FLOAT || set.GetVOffset(patch) == V_MAX_FLOAT)
                    {
                        pLeafNode->m_NumPassesToDraw = pass;
                        break;
                    }
                }
            }
        },
        V_ParallelThreadsFor(uint64_t(m_NumVertsAcross) * m_NumVertsDeep, V_GRID_VERTS_PER_THREAD));
}

// --- Terrain set --------------------------------------------------------------------------------------------------

void V_Terrain::SetTerrainSet(const V_String& name, uint32_t ID)
{
    V_ASSERT(!name.IsEmpty());
    V_ASSERT(ID != V_MAX_ULONG);
    m_TerrainSetName = name;
    m_TerrainSetID = ID;
    LoadCompositionTypes();
}

// The composition types of the terrain set's archive entry: u32, u32, a name, a count, then per type a name, the
// key, a name, the value and a colour. What cannot be read ends the list there.
void V_Terrain::LoadCompositionTypes()
{
    m_CompositionTypes.Clear();
    std::fill(std::begin(m_CompositionTypeTable), std::end(m_CompositionTypeTable), nullptr);
    if (m_TerrainSetID == V_MAX_ULONG)
        return;
    // Without the archive (a tool that never opened it) there are no types to read.
    const V_ArkHandle hTerrainSetArchive = V_TerrainManager::GetArchives().hTerrainSetArchive;
    V_File file;
    if (hTerrainSetArchive == V_INVALID_HANDLE || !file.OpenInArchive(m_TerrainSetID, hTerrainSetArchive))
        return;
    uint32_t ignored = 0, count = 0;
    V_String text;
    if (!V_ReadU32(file, ignored) || !V_ReadU32(file, ignored) || !ReadName(file, text) ||
        !V_ReadCount(file, 19, count))
        return;
    m_CompositionTypes.Reset(std::max(count, 1u), 5);
    for (uint32_t i = 0; i < count; ++i)
    {
        V_TerrainCompositionType type;
        uint32_t color = 0;
        if (!ReadName(file, text) || !V_ReadU8(file, type.m_CompositionKey) || !ReadName(file, text) ||
            !V_ReadU32(file, type.m_Value) || !V_ReadU32(file, color))
            break;
        m_CompositionTypes.AddTail(type);
    }
    TableCompositionTypes();
}
