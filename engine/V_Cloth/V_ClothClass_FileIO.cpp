// The cloth file: no engine header, a version first (100 to 104 read, 104 written). The file is outside input:
// the grid must be at least 2 x 2 and fit 16-bit indices, the node count must be columns x rows, every node,
// spring and attachment number must name a node, and the index count is derived from the grid, never read.
#include "V_Cloth/V_ClothClass.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Version 100 ends with one animation number and 101 with eight. From 102 on, the settings and
// attachments come before the nodes, nodes no longer store links to their neighbours, springs name
// nodes by vertex number, and a material number closes the file. 103 changes how attachment
// numbers are stored, and 104 pads the settings block and adds the constraint passes and the
// stretch limit.
constexpr uint32_t kClothVersionOldest = 100;
constexpr uint32_t kClothVersion = 104;
// Bytes per record, which must match what the read loops consume. Both node forms share their
// first 75 bytes; the older one then has four 16-bit links (83 in all), the later one a single
// 32-bit position (79). A spring is 4 + 2 + 2 + 3 * 4 = 20.
constexpr uint32_t kClothNodeRecord100 = 83;
constexpr uint32_t kClothNodeRecord102 = 79;
constexpr uint32_t kClothSpringRecord = 20;
constexpr uint32_t kClothAttachmentRecord = 8;
// Cannot collide with a real link, because a cloth has at most 32768 nodes.
constexpr uint16_t kClothNoNeighbour = 0xFFFF;

// Rejects both NaN and infinity in any component.
bool ClothIsFinite(const V_Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Moves past unused bytes by reading them, so a file that ends early fails here as it would on a
// real field. The scratch size is also the limit: the longest run, the 32 bytes at the end of
// version 101, just fits, and a longer one would return false without reading.
bool ClothSkip(V_File& file, uint32_t bytes)
{
    uint8_t scratch[32];
    return bytes <= sizeof(scratch) && (bytes == 0 || file.Read(scratch, 1, bytes));
}

// The counterpart of ClothSkip for writing, limited to 16 bytes; the longest run in use is 12.
bool ClothWriteZeros(V_File& file, uint32_t bytes)
{
    const uint8_t zeros[16] = {};
    return bytes <= sizeof(zeros) && (bytes == 0 || file.Write(zeros, 1, bytes));
}
} // namespace

bool V_ClothClass::LoadFromArchive(const char16_t* entryName, V_ArkHandle hArchive, V_ArkHandle hMaterialArchive,
                                   V_MeshDrawer* pMeshDrawer)
{
    V_ASSERT(!m_IsCreated);
    V_File file;
    // A cloth that already exists is refused before the file is opened, so it stays as it was. The
    // assert alone would not guarantee that where asserts are compiled out.
    return !m_IsCreated && file.OpenForReadFrom(entryName, hArchive) && LoadOpened(file, hMaterialArchive, pMeshDrawer);
}

bool V_ClothClass::LoadFromArchive(uint32_t resourceID, V_ArkHandle hArchive, V_ArkHandle hMaterialArchive,
                                   V_MeshDrawer* pMeshDrawer)
{
    V_ASSERT(!m_IsCreated);
    V_File file;
    // An entry index means something only inside an archive, so a null handle is refused here,
    // while the overload by name passes the handle on as it is.
    return !m_IsCreated && hArchive && file.OpenInArchive(resourceID, hArchive) &&
           LoadOpened(file, hMaterialArchive, pMeshDrawer);
}

bool V_ClothClass::LoadFromFile(const char16_t* path, V_ArkHandle hMaterialArchive, V_MeshDrawer* pMeshDrawer)
{
    V_ASSERT(!m_IsCreated);
    V_File file;
    return !m_IsCreated && file.OpenForRead(path) && LoadOpened(file, hMaterialArchive, pMeshDrawer);
}

// Load begins with Destroy, so the archive and the drawer are stored only after it succeeds, and
// before FinishDrawing runs. With no drawer the cloth is left ready for simulation only. If the
// drawing part fails, the simulated part is given up too, so the caller gets a whole cloth or
// none.
bool V_ClothClass::LoadOpened(V_File& file, V_ArkHandle hMaterialArchive, V_MeshDrawer* pMeshDrawer)
{
    if (!Load(file))
        return false;
    m_hMaterialArchiveHandle = hMaterialArchive;
    m_pMeshDrawer = pMeshDrawer;
    if (pMeshDrawer && !FinishDrawing(true))
    {
        Destroy();
        return false;
    }
    return true;
}

bool V_ClothClass::SaveToFile(const char16_t* path) const
{
    V_ASSERT(m_IsCreated);
    V_File file;
    if (!m_IsCreated || !file.OpenForWrite(path))
        return false;
    // A failed write is abandoned before the file is closed, so that Close does not complete a
    // partial cloth file.
    if (!Save(file))
    {
        file.AbandonWriting();
        file.Close();
        return false;
    }
    // The save counts as done only if closing succeeds as well.
    return file.Close();
}

bool V_ClothClass::ReadProperties100(V_File& file)
{
    V_ClothProperties& p = m_Properties;
    // Used for versions 100 to 103, whose block has no padding. The && chain fixes the order of
    // the fields in the file and stops at the first failed read.
    const bool read = V_ReadU8(file, p.m_SelfCollision) && V_ReadU8(file, p.m_RigidBodyCollision) &&
                      V_ReadU8(file, p.m_UseGlobalWind) && V_ReadU8(file, p.m_UseLocalWind) &&
                      V_ReadVector(file, p.m_LocalWind) && V_ReadVector(file, p.m_UnusedVector) &&
                      V_ReadU8(file, p.m_UnusedFlag) && V_ReadF32(file, p.m_UnusedValue) &&
                      V_ReadVector(file, p.m_Gravity) && V_ReadF32(file, p.m_Drag) &&
                      V_ReadU8(file, p.m_WindEnabled) && V_ReadF32(file, p.m_WindFactor) &&
                      V_ReadF32(file, p.m_DefaultNodeDistance) && V_ReadU16(file, p.m_ClothColumns) &&
                      V_ReadU16(file, p.m_ClothRows) && V_ReadU16(file, p.m_MaxStepTime);
    // These versions store neither value, so the struct's defaults of 1 pass and 1.1 are replaced
    // by 0 and 1.0.
    p.m_ConstraintIterations = 0;
    p.m_MaxStretch = 1.0f;
    return read;
}

// The skipped bytes are alignment padding: 12 after the four flags bring the first vector to
// offset 16, and 3 after a lone flag bring the next float to a multiple of 4. WriteProperties104
// has to put zeros in exactly the same places, so a change to one needs the same change to the
// other.
bool V_ClothClass::ReadProperties104(V_File& file)
{
    V_ClothProperties& p = m_Properties;
    return V_ReadU8(file, p.m_SelfCollision) && V_ReadU8(file, p.m_RigidBodyCollision) &&
           V_ReadU8(file, p.m_UseGlobalWind) && V_ReadU8(file, p.m_UseLocalWind) && ClothSkip(file, 12) &&
           V_ReadVector(file, p.m_LocalWind) && V_ReadVector(file, p.m_UnusedVector) &&
           V_ReadU8(file, p.m_UnusedFlag) && ClothSkip(file, 3) && V_ReadF32(file, p.m_UnusedValue) &&
           ClothSkip(file, 8) && V_ReadVector(file, p.m_Gravity) && V_ReadF32(file, p.m_Drag) &&
           V_ReadU8(file, p.m_WindEnabled) && ClothSkip(file, 3) && V_ReadF32(file, p.m_WindFactor) &&
           V_ReadF32(file, p.m_DefaultNodeDistance) && V_ReadU16(file, p.m_ClothColumns) &&
           V_ReadU16(file, p.m_ClothRows) && V_ReadU16(file, p.m_ConstraintIterations) && ClothSkip(file, 2) &&
           V_ReadF32(file, p.m_MaxStretch) && V_ReadU16(file, p.m_MaxStepTime) && ClothSkip(file, 2);
}

bool V_ClothClass::WriteProperties104(V_File& file) const
{
    const V_ClothProperties& p = m_Properties;
    return V_WriteU8(file, p.m_SelfCollision) && V_WriteU8(file, p.m_RigidBodyCollision) &&
           V_WriteU8(file, p.m_UseGlobalWind) && V_WriteU8(file, p.m_UseLocalWind) && ClothWriteZeros(file, 12) &&
           V_WriteVector(file, p.m_LocalWind) && V_WriteVector(file, p.m_UnusedVector) &&
           V_WriteU8(file, p.m_UnusedFlag) && ClothWriteZeros(file, 3) && V_WriteF32(file, p.m_UnusedValue) &&
           ClothWriteZeros(file, 8) && V_WriteVector(file, p.m_Gravity) && V_WriteF32(file, p.m_Drag) &&
           V_WriteU8(file, p.m_WindEnabled) && ClothWriteZeros(file, 3) && V_WriteF32(file, p.m_WindFactor) &&
           V_WriteF32(file, p.m_DefaultNodeDistance) && V_WriteU16(file, p.m_ClothColumns) &&
           V_WriteU16(file, p.m_ClothRows) && V_WriteU16(file, p.m_ConstraintIterations) &&
           ClothWriteZeros(file, 2) && V_WriteF32(file, p.m_MaxStretch) && V_WriteU16(file, p.m_MaxStepTime) &&
           ClothWriteZeros(file, 2);
}

// The stored index count and primitive count are not trusted: the grid gives them.
bool V_ClothClass::ReadIndexInfo(V_File& file)
{
    uint32_t storedIndices = 0;
    uint32_t storedPrimitives = 0;
    return V_ReadU32(file, storedIndices) && V_ReadU32(file, storedPrimitives) && V_ReadU8(file, m_IsIndexRefreshNeeded);
}

// Fills both arrays in storage order and ties each node to its physics record. Versions 100 and
// 101 store the neighbour links; for later versions Load calls LinkNeighbours once the node count
// has been checked against the grid.
bool V_ClothClass::ReadNodes(V_File& file, uint32_t version)
{
    const bool isOldForm = version < 102;
    uint32_t count = 0;
    if (!V_ReadCount(file, isOldForm ? kClothNodeRecord100 : kClothNodeRecord102, count) || count == 0 ||
        count > V_CLOTH_MAX_NODES)
        return false;
    // The count and arrays go into the members before any node is read, so when a later read fails
    // they are within reach of the Destroy that Load calls.
    m_NumClothNodes = count;
    m_pClothNodes = V_NewArray<V_ClothNode>(count, V_THIS_FILE, __LINE__);
    m_pClothNodesPhysics = V_NewArray<V_ClothNodePhysics>(count, V_THIS_FILE, __LINE__);
    for (uint32_t nodeOn = 0; nodeOn < count; ++nodeOn)
    {
        V_ClothNode& node = m_pClothNodes[nodeOn];
        V_ClothNodePhysics& physics = m_pClothNodesPhysics[nodeOn];
        node.m_pPhysics = &physics;
        uint32_t color = 0;
        if (!V_ReadU16(file, node.m_Index) || !V_ReadVector(file, physics.m_Position) ||
            !V_ReadVector(file, physics.m_Velocity) || !V_ReadVector(file, physics.m_Force) ||
            !V_ReadVector(file, node.m_Normal) || !V_ReadF32(file, physics.m_Mass) || !V_ReadU8(file, node.m_IsActive) ||
            !V_ReadU32(file, color))
            return false;
        node.m_Color = V_Color(color);
        // The simulation takes these as they stand: a value of no size would spread through the whole cloth.
        if (!ClothIsFinite(physics.m_Position) || !ClothIsFinite(physics.m_Velocity) ||
            !ClothIsFinite(physics.m_Force) || !ClothIsFinite(node.m_Normal) || !std::isfinite(physics.m_Mass))
            return false;
        if (isOldForm)
        {
            // A link may point to a node that has not been read yet. That works because the array
            // already has its final size, so only the range has to be checked.
            uint16_t links[4];
            for (uint16_t& link : links)
                if (!V_ReadU16(file, link) || (link != kClothNoNeighbour && link >= count))
                    return false;
            V_ClothNode* neighbours[4];
            for (int i = 0; i < 4; ++i)
                neighbours[i] = links[i] == kClothNoNeighbour ? nullptr : &m_pClothNodes[links[i]];
            node.m_pLeft = neighbours[0];
            node.m_pRight = neighbours[1];
            node.m_pUp = neighbours[2];
            node.m_pDown = neighbours[3];
        }
        else
        {
            // The later form repeats the node's own storage position, and a mismatch means the
            // records are out of order or the reading has lost its place.
            uint32_t temp = 0;
            if (!V_ReadU32(file, temp) || temp != nodeOn)
                return false;
        }
    }
    return true;
}

// Needs the nodes read first, because springs point into their array and their active flags are
// tested. From version 102 on it needs the grid size as well, to turn vertex numbers into storage
// indices.
bool V_ClothClass::ReadSprings(V_File& file, uint32_t version)
{
    uint32_t count = 0;
    // A cloth without springs is not one this system builds or can take apart.
    if (!V_ReadCount(file, kClothSpringRecord, count) || count == 0)
        return false;
    m_NumSprings = count;
    m_pSprings = V_NewArray<V_ClothSpring>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        V_ClothSpring& spring = m_pSprings[i];
        uint16_t first = 0;
        uint16_t second = 0;
        if (!V_ReadU32(file, spring.m_Type) || !V_ReadU16(file, first) || !V_ReadU16(file, second) ||
            !V_ReadF32(file, spring.m_RestLength) || !V_ReadF32(file, spring.m_Stiffness) ||
            !V_ReadF32(file, spring.m_Damping) || spring.m_Type > V_SPRING_TYPE_LAST || first >= m_NumClothNodes ||
            second >= m_NumClothNodes || !std::isfinite(spring.m_RestLength) || !std::isfinite(spring.m_Stiffness) ||
            !std::isfinite(spring.m_Damping))
            return false;
        // The on switch is not part of the file, so a spring that was off when saved comes back
        // on.
        spring.m_IsOn = 1;
        // Springs of the later forms name nodes by vertex number; the grid is known by then.
        const uint32_t a = version >= 102 ? GetNodeStorageIndex(first) : first;
        // The node count has not been compared with the grid yet, so a number that was in range
        // may not be after conversion; both results are checked again below.
        const uint32_t b = version >= 102 ? GetNodeStorageIndex(second) : second;
        // A spring pulls only between nodes that take part.
        if (a >= m_NumClothNodes || b >= m_NumClothNodes || !m_pClothNodes[a].m_IsActive ||
            !m_pClothNodes[b].m_IsActive)
            return false;
        spring.m_pNode1 = &m_pClothNodes[a];
        spring.m_pNode2 = &m_pClothNodes[b];
    }
    return true;
}

bool V_ClothClass::ReadAttachments(V_File& file, uint32_t version)
{
    uint32_t count = 0;
    if (!V_ReadCount(file, kClothAttachmentRecord, count))
        return false;
    // The caller must have checked the grid first, since the conversions below divide by both
    // sizes. The range comes from the grid because from version 102 on the nodes are not read
    // until later.
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    const uint32_t nodes = columns * rows;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t stored = 0;
        uint32_t value = 0;
        if (!V_ReadU32(file, stored) || !V_ReadU32(file, value) || stored >= nodes)
            return false;
        // From 103 on this undoes the conversion in Save. With 3 columns and 2 rows, number 4 is
        // written as 2 * 1 + 1 = 3 and read back as 3 * 1 + 1 = 4. Version 102 passes through
        // unchanged. Numbers up to version 102, including the 100 and 101 ones converted here, get
        // a further conversion at the end of Load.
        uint32_t vertexNumber = stored;
        if (version >= 103)
            vertexNumber = columns * (stored % rows) + stored / rows;
        else if (version <= 101)
            vertexNumber = rows * (stored % columns) + stored / columns;
        // File order is kept, and a number that occurs twice is added twice.
        m_Attachments.AddTail(V_ClothAttachmentPair{vertexNumber, value});
    }
    return true;
}

bool V_ClothClass::Load(V_File& file)
{
    V_ASSERT(!m_IsCreated);
    if (m_IsCreated)
        return false;
    // Reading must start from a reset cloth: the readers overwrite the array pointers without
    // freeing them, and ReadAttachments only appends.
    Destroy();
    uint32_t version = 0;
    bool read = V_ReadU32(file, version) && version >= kClothVersionOldest && version <= kClothVersion;
    const auto gridIsSound = [&]()
    {
        const V_ClothProperties& p = m_Properties;
        // One factor is widened first because two 16-bit values multiply as signed int, which
        // 65535 * 65535 would overflow; as unsigned 32-bit the product fits.
        return p.m_ClothColumns >= 2 && p.m_ClothRows >= 2 && p.m_MaxStepTime != 0 &&
               uint32_t{p.m_ClothColumns} * p.m_ClothRows <= V_CLOTH_MAX_NODES;
    };
    if (read && version <= 101)
    {
        // Springs can precede the grid here because these versions name nodes by storage index.
        // The grid check must stay ahead of ReadAttachments, which divides by the grid sizes.
        read = ReadIndexInfo(file) && ReadNodes(file, version) && ReadSprings(file, version) &&
               ReadProperties100(file) && gridIsSound() && ReadAttachments(file, version);
        if (read && version == 100)
        {
            read = V_ReadU32(file, m_UVIDs[0]) && ClothSkip(file, 4);
        }
        else if (read)
        {
            for (uint32_t& id : m_UVIDs)
                read = read && V_ReadU32(file, id);
            read = read && ClothSkip(file, 32);
        }
    }
    else if (read)
    {
        // The settings come first, so the grid is known and checked before attachments and springs
        // convert their numbers with it.
        read = (version == 104 ? ReadProperties104(file) : ReadProperties100(file)) && gridIsSound() &&
               ReadAttachments(file, version) && ReadIndexInfo(file) && ReadNodes(file, version) &&
               ReadSprings(file, version);
        for (uint32_t& id : m_UVIDs)
            read = read && V_ReadU32(file, id);
        read = read && V_ReadU32(file, m_MaterialResourceID);
    }
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    // From here on the node count equals columns times rows, which the index arithmetic below
    // relies on. After a failed read the sizes may be zero, so each division below runs only if
    // the reading succeeded.
    read = read && m_NumClothNodes == columns * rows;
    if (read && version <= 101)
    {
        // The oldest form keeps storage indices in the nodes: each becomes its vertex number.
        for (uint32_t i = 0; i < m_NumClothNodes; ++i)
        {
            // With 3 columns and 2 rows, storage index 4 is row 1, column 1 and becomes 2 * 1 + 1
            // = 3. The check after this branch expects 3 at position 4, so an old file passes only
            // if node i carried index i.
            const uint32_t s = m_pClothNodes[i].m_Index;
            read = read && s < m_NumClothNodes;
            m_pClothNodes[i].m_Index = static_cast<uint16_t>(rows * (s % columns) + s / columns);
        }
    }
    else if (read)
    {
        LinkNeighbours();
    }
    // Every node must carry the vertex number of its place in the grid, which the buffers and the strip follow.
    for (uint32_t i = 0; read && i < m_NumClothNodes; ++i)
        read = m_pClothNodes[i].m_Index == (i % columns) * rows + i / columns;
    if (!read)
    {
        Destroy();
        return false;
    }
    m_Version = version;
    if (version <= 102)
    {
        // These versions kept storage indices in their attachments: each becomes the vertex number stored there.
        for (auto* node = m_Attachments.GetHeadNode(); node; node = node->next)
            for (uint32_t v = 0; v < m_NumClothNodes; ++v)
                if (GetNodeStorageIndex(v) == node->element.m_VertexNumber)
                {
                    node->element.m_VertexNumber = v;
                    // Needed for correctness as well as speed. With 3 columns and 2 rows, storage
                    // index 1 becomes vertex 2; if the search went on, vertex 4, whose storage
                    // index is 2, would match the new value and convert it a second time.
                    break;
                }
    }
    return Finish();
}

// Writes version 104 whatever version was loaded, in the order Load reads the later forms. The
// cloth must already be created, since before that the counts are 0xFFFFFFFF and the arrays null;
// SaveToFile tests this, so a direct caller has to do so itself.
bool V_ClothClass::Save(V_File& file) const
{
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    bool written = V_WriteU32(file, kClothVersion) && WriteProperties104(file) &&
                   V_WriteU32(file, m_Attachments.GetSize());
    for (auto* node = m_Attachments.GetHeadNode(); written && node; node = node->next)
    {
        const uint32_t x = node->element.m_VertexNumber;
        // Must remain the exact inverse of the conversion ReadAttachments applies from version 103
        // on, or pins would move to other nodes with each save and load.
        written = V_WriteU32(file, rows * (x % columns) + x / columns) && V_WriteU32(file, node->element.m_Value);
    }
    written = written && V_WriteU32(file, m_NumIndices) && V_WriteU32(file, GetPrimitiveCount()) &&
              V_WriteU8(file, m_IsIndexRefreshNeeded) && V_WriteU32(file, m_NumClothNodes);
    for (uint32_t i = 0; written && i < m_NumClothNodes; ++i)
    {
        const V_ClothNode& node = m_pClothNodes[i];
        const V_ClothNodePhysics& physics = *node.m_pPhysics;
        written = V_WriteU16(file, node.m_Index) && V_WriteVector(file, physics.m_Position) &&
                  V_WriteVector(file, physics.m_Velocity) && V_WriteVector(file, physics.m_Force) &&
                  V_WriteVector(file, node.m_Normal) && V_WriteF32(file, physics.m_Mass) &&
                  V_WriteU8(file, node.m_IsActive) && V_WriteU32(file, node.m_Color.GetPacked()) &&
                  V_WriteU32(file, i);
    }
    written = written && V_WriteU32(file, m_NumSprings);
    for (uint32_t i = 0; written && i < m_NumSprings; ++i)
    {
        const V_ClothSpring& spring = m_pSprings[i];
        // Nodes are written by vertex number, not by array position, which is why ReadSprings
        // passes them through GetNodeStorageIndex.
        written = V_WriteU32(file, spring.m_Type) && V_WriteU16(file, spring.m_pNode1->m_Index) &&
                  V_WriteU16(file, spring.m_pNode2->m_Index) && V_WriteF32(file, spring.m_RestLength) &&
                  V_WriteF32(file, spring.m_Stiffness) && V_WriteF32(file, spring.m_Damping);
    }
    for (const uint32_t id : m_UVIDs)
        written = written && V_WriteU32(file, id);
    return written && V_WriteU32(file, m_MaterialResourceID);
}
