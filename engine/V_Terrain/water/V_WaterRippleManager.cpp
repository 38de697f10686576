/*
 * Simulates ripples as heights on a grid of water vertices. Init binds the water and allocates the
 * buffers; after that Update, given the current time, steps the waves once their interval has
 * passed and then adds random drops when those are due. Both passes walk the water's visible leaf
 * nodes, so that list has to be filled before Update for anything to move. Save and Load carry the
 * settings but not the heights.
 */
#include "V_Terrain/water/V_WaterRippleManager.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t RIPPLE_VERSION_100 = 100;
constexpr uint32_t RIPPLE_VERSION_101 = 101;
constexpr float MIN_DAMPING = 0.001f;
constexpr float MAX_DAMPING = 0.5f;
constexpr uint32_t MIN_INTERVAL = 33;
constexpr uint32_t MAX_INTERVAL = 1000;
constexpr float MAX_DROP_HEIGHT = 0.1f;
} // namespace

// The buffers have to be null before Reset, which frees whatever they point to.
V_WaterRippleManager::V_WaterRippleManager() : m_pPrevBuffer(nullptr), m_pCurrentBuffer(nullptr), m_pTempBuffer(nullptr)
{
    Reset();
}

void V_WaterRippleManager::Reset()
{
    FreeBuffers();
    m_IsEnabled = true;
    m_AreRandomDropsEnabled = false;
    m_pWater = nullptr;
    m_LastUpdateTime = 0;
    m_LastDropTime = 0;
    m_Damping = 0.07f;
    m_UpdateInterval = 107;
    m_MinDropHeight = 0.006f;
    m_MaxDropHeight = 0.05f;
    m_DropInterval = 500;
    m_DropDensity = 0.95f;
    m_Random.Seed(GetTickCount());
}

// Can run twice in a row, as when SetEnabled frees and AllocateBuffers frees again, so the
// pointers have to be null afterwards. IsActive also tells from m_pCurrentBuffer whether there are
// buffers.
void V_WaterRippleManager::FreeBuffers()
{
    V_FreeArray(m_pPrevBuffer);
    V_FreeArray(m_pCurrentBuffer);
    V_FreeArray(m_pTempBuffer);
}

uint32_t V_WaterRippleManager::GetNumVerts() const
{
    return m_pWater ? m_pWater->m_NumVertsAcross * m_pWater->m_NumVertsDeep : 0;
}

// Zero-filled buffers of one height per water vertex.
bool V_WaterRippleManager::AllocateBuffers()
{
    FreeBuffers();
    const uint32_t numVerts = GetNumVerts();
    if (numVerts == 0)
        return false;
    m_pPrevBuffer = V_NewArray<float>(numVerts, V_THIS_FILE, __LINE__);
    m_pCurrentBuffer = V_NewArray<float>(numVerts, V_THIS_FILE, __LINE__);
    m_pTempBuffer = V_NewArray<float>(numVerts, V_THIS_FILE, __LINE__);
    return true;
}

bool V_WaterRippleManager::Init(V_Water* pWater)
{
    V_ASSERT(pWater);
    Reset();
    m_pWater = pWater;
    if (!pWater)
        return false;
    return AllocateBuffers();
}

// Turning ripples off discards their heights, so turning them on again starts from flat water. The
// early return keeps a repeated call from wiping ripples in motion.
void V_WaterRippleManager::SetEnabled(bool on)
{
    if (on == m_IsEnabled)
        return;
    FreeBuffers();
    m_IsEnabled = on;
    if (on)
    {
        V_ASSERT(m_pWater);
        AllocateBuffers();
    }
}

// Does not ask IsActive, so heights can also be cleared while ripples are switched off for every
// water.
void V_WaterRippleManager::Clear()
{
    if (!m_IsEnabled || !m_pCurrentBuffer)
        return;
    V_ASSERT(m_pWater);
    const uint32_t numVerts = GetNumVerts();
    std::fill_n(m_pPrevBuffer, numVerts, 0.0f);
    std::fill_n(m_pCurrentBuffer, numVerts, 0.0f);
    std::fill_n(m_pTempBuffer, numVerts, 0.0f);
}

bool V_WaterRippleManager::IsActive() const
{
    return m_IsEnabled && m_pCurrentBuffer && V_WaterManager::AreRipplesEnabled();
}

uint32_t V_WaterRippleManager::GetIndex(uint32_t column, uint32_t row) const
{
    V_ASSERT(m_pWater);
    V_ASSERT(column < m_pWater->m_NumVertsAcross);
    // With 65 vertices across, column 3 of row 2 is 3 + 2 * 65 = 133. A column of 65 would land in
    // the next row, hence the assertion.
    return column + row * m_pWater->m_NumVertsAcross;
}

float V_WaterRippleManager::GetHeight(uint32_t column, uint32_t row) const
{
    return IsActive() ? GetHeightByIndex(GetIndex(column, row)) : 0.0f;
}

float V_WaterRippleManager::GetHeightByIndex(uint32_t index) const
{
    return IsActive() && index < GetNumVerts() ? m_pCurrentBuffer[index] : 0.0f;
}

float V_WaterRippleManager::GetVelocity(uint32_t column, uint32_t row) const
{
    return IsActive() ? GetVelocityByIndex(GetIndex(column, row)) : 0.0f;
}

// The height change since the previous step, per step and not per unit of time. A drop or
// SetHeight alters only the current buffer, so it shows up here at once.
float V_WaterRippleManager::GetVelocityByIndex(uint32_t index) const
{
    return IsActive() && index < GetNumVerts() ? m_pCurrentBuffer[index] - m_pPrevBuffer[index] : 0.0f;
}

void V_WaterRippleManager::SetHeight(uint32_t column, uint32_t row, float value)
{
    if (IsActive())
        SetHeightByIndex(GetIndex(column, row), value);
}

void V_WaterRippleManager::SetHeightByIndex(uint32_t index, float value)
{
    if (IsActive() && index < GetNumVerts())
        m_pCurrentBuffer[index] = value;
}

void V_WaterRippleManager::SetDamping(float value)
{
    m_Damping = std::clamp(value, MIN_DAMPING, MAX_DAMPING);
}

void V_WaterRippleManager::SetUpdateInterval(uint32_t value)
{
    m_UpdateInterval = std::clamp(value, MIN_INTERVAL, MAX_INTERVAL);
}

void V_WaterRippleManager::SetDropInterval(uint32_t value)
{
    m_DropInterval = std::clamp(value, MIN_INTERVAL, MAX_INTERVAL);
}

// Held to the current maximum: with a maximum of 0.05, asking for 0.08 gives 0.05. To raise both
// limits, set the maximum first; to lower both, the minimum first.
void V_WaterRippleManager::SetMinDropHeight(float value)
{
    m_MinDropHeight = std::min(std::clamp(value, 0.0f, MAX_DROP_HEIGHT), m_MaxDropHeight);
}

void V_WaterRippleManager::SetMaxDropHeight(float value)
{
    m_MaxDropHeight = std::max(std::clamp(value, 0.0f, MAX_DROP_HEIGHT), m_MinDropHeight);
}

void V_WaterRippleManager::SetDropDensity(float value)
{
    m_DropDensity = std::clamp(value, 0.0f, 1.0f);
}

// Vertices on the water's border or flagged out of the water or its edge stay still. A vertex shared by two blocks
// is visited twice.
template <typename Visit> void V_WaterRippleManager::ForEachMovingVertex(Visit visit) const
{
    const V_Water& water = *m_pWater;
    const uint32_t across = water.m_NumVertsAcross, deep = water.m_NumVertsDeep;
    V_PointerList<V_WaterSubQuadTreeLeafNode>& leaves = const_cast<V_Water&>(water).m_VisibleLeafNodes;
    V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hNode = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = leaves.GetHead(hNode); pLeaf; pLeaf = leaves.GetNextNode(hNode, hNode))
    {
        const uint32_t column0 = pLeaf->GetTileX(), row0 = pLeaf->GetTileY();
        // Starting from 1 and stopping before the last row and column gives each visited vertex
        // four neighbours, which StepWaves reads without checks.
        const uint32_t rowEnd = std::min(row0 + water.m_NumVertsDeepPerLeafNode, deep - 1);
        const uint32_t columnEnd = std::min(column0 + water.m_NumVertsAcrossPerLeafNode, across - 1);
        for (uint32_t row = std::max(row0, 1u); row < rowEnd; ++row)
        {
            for (uint32_t column = std::max(column0, 1u); column < columnEnd; ++column)
            {
                const uint32_t index = column + row * across;
                if ((water.m_pWaterVertices[index].m_Flags & V_WATER_VERTEX_STILL_MASK) == 0)
                    visit(index);
            }
        }
    }
}

// Each new height is half the sum of the four neighbours minus the vertex's previous height,
// reduced by the share k. A lone height of 0.04 on flat water gives each neighbour 0.04 * 0.5 =
// 0.02, or 0.0186 with k at 0.07. Results go to a third buffer because other vertices still need
// the old heights, and a vertex visited twice then gets the same value both times.
void V_WaterRippleManager::StepWaves()
{
    const uint32_t numVerts = GetNumVerts();
    const int64_t stride = m_pWater->m_NumVertsAcross;
    // Wind damping of 0 leaves m_Damping and 1 gives MAX_DAMPING; at 0.5 the default becomes 0.07
    // + 0.43 * 0.5 = 0.285.
    const float k = m_Damping + (MAX_DAMPING - m_Damping) * m_pWater->m_WindDamping;
    // The buffer still holds heights from an earlier step. Zeroing it flattens the vertices the
    // loop does not write: the border, still ones and those of leaves out of view.
    std::fill_n(m_pTempBuffer, numVerts, 0.0f);
    const float* current = m_pCurrentBuffer;
    const float* previous = m_pPrevBuffer;
    float* next = m_pTempBuffer;
    ForEachMovingVertex(
        [&](uint32_t i)
        {
            const float n = (current[i - stride] + current[i + stride] + current[i - 1] + current[i + 1]) * 0.5f -
                            previous[i];
            next[i] = n - n * k;
        });
    // The buffers rotate without copying, and the oldest one is reused for the next step.
    float* oldPrevious = m_pPrevBuffer;
    m_pPrevBuffer = m_pCurrentBuffer;
    m_pCurrentBuffer = m_pTempBuffer;
    m_pTempBuffer = oldPrevious;
}

void V_WaterRippleManager::DropRandomly(uint32_t time)
{
    // The unsigned difference stays right when the time wraps past its 32-bit limit.
    if (!m_AreRandomDropsEnabled || time - m_LastDropTime < m_DropInterval)
        return;
    m_LastDropTime = time;
    if (m_MaxDropHeight <= 0.0f)
        return;
    const float wind = m_pWater->GetWindSpeed();
    // Wind speed 0 gives the minimum and 1 the maximum; at 0.5 the defaults give 0.5 * 0.044 +
    // 0.006 = 0.028.
    const float amount = wind * (m_MaxDropHeight - m_MinDropHeight) + m_MinDropHeight;
    const float blockVerts =
        static_cast<float>(m_pWater->m_NumVertsAcrossPerLeafNode * m_pWater->m_NumVertsDeepPerLeafNode);
    // Density sets how many visited vertices are passed over between two drops. For a block of 17
    // by 17 vertices, 289 - 289 * 0.95 is about 14.45, cut to 14, so one vertex in fifteen gets a
    // drop. At density 1 none is passed over.
    const float skipped = blockVerts - blockVerts * m_DropDensity;
    const uint32_t skip = skipped > 0.0f ? std::min(static_cast<uint32_t>(skipped), static_cast<uint32_t>(blockVerts))
                                         : 0;
    uint32_t counter = 0;
    ForEachMovingVertex(
        [&](uint32_t i)
        {
            if (counter < skip)
            {
                ++counter;
                return;
            }
            counter = 0;
            m_pCurrentBuffer[i] += m_Random.GetFloat(-amount, amount);
        });
}

void V_WaterRippleManager::Update(uint32_t time)
{
    if (!IsActive() || !m_pWater || !m_pWater->m_pWaterVertices)
        return;
    // At most one step per call, however much time has passed, so with rare updates the waves slow
    // down instead of catching up.
    if (time - m_LastUpdateTime >= m_UpdateInterval)
    {
        m_LastUpdateTime = time;
        StepWaves();
    }
    DropRandomly(time);
}

// The order and types must match what Load reads, and a changed layout needs its own version
// number.
bool V_WaterRippleManager::Save(V_File& file) const
{
    if (!file.IsOpenWritable())
        return false;
    return V_WriteU32(file, RIPPLE_VERSION_101) && V_WriteU8(file, m_IsEnabled) && V_WriteF32(file, m_Damping) &&
           V_WriteU32(file, m_UpdateInterval) && V_WriteU8(file, m_AreRandomDropsEnabled) &&
           V_WriteF32(file, m_MinDropHeight) && V_WriteF32(file, m_MaxDropHeight) &&
           V_WriteU32(file, m_DropInterval) && V_WriteF32(file, m_DropDensity);
}

// Settings go through their setters, so a file cannot give a density above 1 or an interval of 0.
bool V_WaterRippleManager::Load(V_Water* pWater, V_File& file)
{
    Reset();
    V_ASSERT(pWater);
    Init(pWater);
    uint32_t version = 0;
    if (!file.IsOpen() || !V_ReadU32(file, version))
        return false;
    if (version != RIPPLE_VERSION_100 && version != RIPPLE_VERSION_101)
        return false;
    uint8_t enabled = 0;
    float damping = 0.0f;
    if (!V_ReadU8(file, enabled) || !V_ReadF32(file, damping))
        return false;
    SetEnabled(enabled != 0);
    SetDamping(damping);
    // Version 100 ends after the damping; the other settings keep the defaults from Reset.
    if (version == RIPPLE_VERSION_100)
        return true;
    uint32_t updateInterval = 0, dropInterval = 0;
    uint8_t drops = 0;
    float minDrop = 0.0f, maxDrop = 0.0f, density = 0.0f;
    if (!V_ReadU32(file, updateInterval) || !V_ReadU8(file, drops) || !V_ReadF32(file, minDrop) ||
        !V_ReadF32(file, maxDrop) || !V_ReadU32(file, dropInterval) || !V_ReadF32(file, density))
        return false;
    SetUpdateInterval(updateInterval);
    SetRandomDropsEnabled(drops != 0);
    // The maximum first: the minimum is then held below it, whatever order the file's values have.
    m_MinDropHeight = 0.0f;
    // With the minimum at 0 a stored maximum of 0.002 is kept; the default minimum of 0.006 would
    // have raised it to 0.006.
    SetMaxDropHeight(maxDrop);
    SetMinDropHeight(minDrop);
    SetDropInterval(dropInterval);
    SetDropDensity(density);
    return true;
}
