/*
 * Builds a rectangular cloth of nodes joined by springs, and keeps its attachments, rigid bodies,
 * saved start state and draw indices. Create runs CreateNodes, CreateSprings and Finish in that
 * order, because springs point at nodes and nodes point at their physics records; a failure on the
 * way ends in Destroy, which also resets the object for reuse. Nodes are stored row by row, but
 * vertex numbers run column by column, and GetNodeStorageIndex converts from the second to the
 * first. Attachments and the index strip use vertex numbers, while GetNode and the arrays use
 * storage order.
 */
#include "V_Cloth/V_ClothClass.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// One counter serves all cloths. Finish raises it before reading, so the first ID is 1, and
// Destroy never gives an ID back.
uint32_t& ClothIdentifierCounter()
{
    static uint32_t counter = 0;
    return counter;
}
} // namespace

// The lists are set up first because Destroy clears them. Destroy serves here as the common reset,
// and it reads the material handle, the created flag and the array pointers, so those need their
// empty values before this body runs.
V_ClothClass::V_ClothClass()
{
    m_Attachments.Init(8, 8);
    m_RigidBodies.Init(8, 8);
    Destroy();
}

V_ClothClass::~V_ClothClass()
{
    Destroy();
}

// The four arrays go together: springs hold pointers into the node array and nodes into the
// physics array, so none of them is of use alone.
void V_ClothClass::FreeArrays()
{
    V_FreeArray(m_pSprings);
    V_FreeArray(m_pClothNodes);
    V_FreeArray(m_pClothNodesPhysics);
    V_FreeArray(m_pClothNodesPhysicsInitialState);
}

void V_ClothClass::Destroy()
{
    DestroyBuffers();
    ReleaseUVAnimations();
    if (m_hMaterial != V_INVALID_HANDLE)
        V_MaterialManager::DestroyMaterial(m_hMaterial);
    // Marking the handle invalid keeps a second Destroy from destroying the same material again.
    m_hMaterial = V_INVALID_HANDLE;
    m_TextureSetCount = 0;
    // A cloth that failed halfway through Create may lack some arrays, so they are only asserted
    // once Finish has set the flag.
    if (m_IsCreated)
    {
        V_ASSERT(m_pSprings);
        V_ASSERT(m_pClothNodes);
        V_ASSERT(m_pClothNodesPhysics);
        V_ASSERT(m_pClothNodesPhysicsInitialState);
    }
    FreeArrays();
    // An empty cloth has counts of 0xFFFFFFFF, not 0. Code that loops over nodes or springs
    // therefore has to test the array pointer first, as the methods below do.
    m_NumClothNodes = 0xFFFFFFFFu;
    m_NumSprings = 0xFFFFFFFFu;
    m_Scale = 1.0f;
    m_DrawFactor = 0.0f;
    m_IsCreated = 0;
    m_Attachments.Clear();
    m_RigidBodies.RemoveAll();
    m_Properties = V_ClothProperties();
    m_LastModelUpdateTime = 0;
    m_IsSteppedByModel = 0;
    m_BoundingBox.Reset();
    m_NumIndices = 0;
    m_VertexCount = 0;
    m_IsIndexRefreshNeeded = 0;
    std::fill_n(m_UVIDs, V_CLOTH_TEXTURE_SET_TOTAL, V_CLOTH_NO_UV_ANIMATION);
    m_MaterialResourceID = 0;
}

bool V_ClothClass::Create(const V_ClothCreationProperties& creationProperties, V_MeshDrawer* pMeshDrawer,
                          V_ArkHandle hMaterialArchive)
{
    V_ASSERT(!m_IsCreated);
    V_ASSERT(creationProperties.m_ClothRows > 0);
    V_ASSERT(creationProperties.m_ClothColumns > 0);
    V_ASSERT(creationProperties.m_DefaultNodeDistance > 0.0f);
    // The distance test is written as a negated comparison so that NaN is refused along with zero
    // and negative values. Widening the rows first makes the product a 32-bit one before it is
    // compared with the node limit.
    if (m_IsCreated || creationProperties.m_ClothRows == 0 || creationProperties.m_ClothColumns == 0 ||
        !(creationProperties.m_DefaultNodeDistance > 0.0f) ||
        uint32_t{creationProperties.m_ClothRows} * creationProperties.m_ClothColumns > V_CLOTH_MAX_NODES)
        return false;
    // The creation steps read rows and columns from m_Properties, so these have to be filled in
    // before CreateNodes runs.
    m_Properties = V_ClothProperties();
    m_Properties.m_DefaultNodeDistance = creationProperties.m_DefaultNodeDistance;
    m_Properties.m_ClothRows = creationProperties.m_ClothRows;
    m_Properties.m_ClothColumns = creationProperties.m_ClothColumns;
    if (!CreateNodes(creationProperties) || !CreateSprings(creationProperties) || !Finish())
    {
        Destroy();
        return false;
    }
    m_pMeshDrawer = pMeshDrawer;
    m_hMaterialArchiveHandle = hMaterialArchive;
    m_Version = 0;
    // Without a mesh drawer the cloth is complete at this point and simply has no drawing set up.
    if (pMeshDrawer && !FinishDrawing(true))
    {
        Destroy();
        return false;
    }
    return true;
}

// What creation and loading share once the nodes and springs exist.
bool V_ClothClass::Finish()
{
    m_ClothID = ++ClothIdentifierCounter();
    // Each node has two vertices, one for each side of the cloth; the second set starts at
    // m_NumClothNodes.
    m_VertexCount = 2 * m_NumClothNodes;
    m_NumIndices = GetIndexCount(m_Properties.m_ClothColumns, m_Properties.m_ClothRows);
    m_pClothNodesPhysicsInitialState = V_NewArray<V_ClothNodePhysics>(m_NumClothNodes, V_THIS_FILE, __LINE__);
    // The snapshot needs both its own array and the finished nodes, so it comes after the
    // allocation and after CreateNodes.
    SaveInitialState();
    m_IsIndexRefreshNeeded = 1;
    m_IsCreated = 1;
    return true;
}

// Edge nodes get null for a missing neighbour, and CreateSprings uses those nulls to tell where
// the grid ends. With 3 columns and 3 rows, the middle node 4 gets 3 and 5 as left and right, and
// 1 and 7 as up and down.
void V_ClothClass::LinkNeighbours()
{
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (uint32_t c = 0; c < columns; ++c)
        {
            V_ClothNode& node = m_pClothNodes[r * columns + c];
            node.m_pLeft = c > 0 ? &m_pClothNodes[r * columns + c - 1] : nullptr;
            node.m_pRight = c + 1 < columns ? &m_pClothNodes[r * columns + c + 1] : nullptr;
            node.m_pUp = r > 0 ? &m_pClothNodes[(r - 1) * columns + c] : nullptr;
            node.m_pDown = r + 1 < rows ? &m_pClothNodes[(r + 1) * columns + c] : nullptr;
        }
    }
}

bool V_ClothClass::CreateNodes(const V_ClothCreationProperties& creationProperties)
{
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    m_NumClothNodes = columns * rows;
    V_ASSERT(!m_IsCreated);
    V_ASSERT(m_NumClothNodes > 0);
    V_ASSERT(m_pClothNodes == NULL);
    V_ASSERT(m_pClothNodesPhysics == NULL);
    m_pClothNodes = V_NewArray<V_ClothNode>(m_NumClothNodes, V_THIS_FILE, __LINE__);
    m_pClothNodesPhysics = V_NewArray<V_ClothNodePhysics>(m_NumClothNodes, V_THIS_FILE, __LINE__);
    // Half the extent is subtracted so that the grid is centred on the origin given. With 4
    // columns and a distance of 2, hc is 1.5 and the columns lie at -3, -1, 1 and 3.
    const float hc = static_cast<float>(columns - 1) * 0.5f;
    const float hr = static_cast<float>(rows - 1) * 0.5f;
    const float s = creationProperties.m_DefaultNodeDistance;
    const V_Vector& o = creationProperties.m_Origin;
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (uint32_t c = 0; c < columns; ++c)
        {
            V_ClothNode& node = m_pClothNodes[r * columns + c];
            V_ClothNodePhysics& physics = m_pClothNodesPhysics[r * columns + c];
            node.m_pPhysics = &physics;
            // This is the vertex number, counted down the columns, unlike the storage index r *
            // columns + c used just above.
            node.m_Index = static_cast<uint16_t>(c * rows + r);
            node.m_IsActive = 1;
            node.m_Color = V_Color(0xFFFFFFFFu);
            physics.m_Velocity.Clear();
            physics.m_Force.Clear();
            physics.m_Mass = creationProperties.m_NodeMass;
            const float across = (static_cast<float>(c) - hc) * s;
            const float down = (static_cast<float>(r) - hr) * s;
            // The orientation picks the plane: 0 is XY, 1 is YZ and 2 is XZ, each with its normal
            // along the remaining axis.
            switch (creationProperties.m_Orientation)
            {
            case 0:
                physics.m_Position = V_Vector(o.x + across, o.y + down, o.z);
                node.m_Normal = V_Vector(0.0f, 0.0f, 1.0f);
                break;
            case 1:
                physics.m_Position = V_Vector(o.x, o.y + across, o.z + down);
                node.m_Normal = V_Vector(1.0f, 0.0f, 0.0f);
                break;
            case 2:
                physics.m_Position = V_Vector(o.x + across, o.y, o.z + down);
                node.m_Normal = V_Vector(0.0f, 1.0f, 0.0f);
                break;
            default:
                physics.m_Position.Clear();
                node.m_Normal.Clear();
                break;
            }
        }
    }
    // The links have to exist before CreateSprings, which follows m_pDown, m_pRight and m_pLeft.
    LinkNeighbours();
    return true;
}

bool V_ClothClass::CreateSprings(const V_ClothCreationProperties& p)
{
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    // The terms count vertical, horizontal, diagonal and the two kinds of bend springs. A 3 by 3
    // cloth has 6 + 6 + 8 + 3 + 3 = 26. The bend terms are guarded because rows - 2 would wrap
    // around for a single row. The loops below must add exactly this many.
    m_NumSprings = columns * (rows - 1) + (columns - 1) * rows + 2 * (columns - 1) * (rows - 1) +
                   (rows > 1 ? (rows - 2) * columns : 0) + (columns > 1 ? (columns - 2) * rows : 0);
    V_ASSERT(!m_IsCreated);
    V_ASSERT(m_NumSprings > 0);
    V_ASSERT(m_pSprings == NULL);
    // A single node has nothing to connect to, so a 1 by 1 cloth fails here and Create cleans up.
    if (m_NumSprings == 0)
        return false;
    m_pSprings = V_NewArray<V_ClothSpring>(m_NumSprings, V_THIS_FILE, __LINE__);
    const float s = p.m_DefaultNodeDistance;
    uint32_t totalSprings = 0;
    auto add = [&](V_ClothNode* a, V_ClothNode* b, uint32_t type, float rest, float stiffness, float damping)
    {
        V_ClothSpring* pSpring = totalSprings < m_NumSprings ? &m_pSprings[totalSprings] : nullptr;
        V_ASSERT(pSpring);
        if (!pSpring)
            return;
        *pSpring = V_ClothSpring{type, a, b, rest, stiffness, damping, 1};
        ++totalSprings;
    };
    auto node = [&](uint32_t c, uint32_t r) { return &m_pClothNodes[r * columns + c]; };
    for (uint32_t c = 0; c < columns; ++c)
        for (uint32_t r = 0; r + 1 < rows; ++r)
        {
            V_ClothNode* pNode = node(c, r);
            V_ASSERT(pNode->m_pDown);
            add(pNode, pNode->m_pDown, V_SPRING_TYPE_STRUCTURAL, s, p.m_StructuralStiffness, p.m_StructuralDamping);
        }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c + 1 < columns; ++c)
        {
            V_ClothNode* pNode = node(c, r);
            V_ASSERT(pNode->m_pRight);
            add(pNode, pNode->m_pRight, V_SPRING_TYPE_STRUCTURAL, s, p.m_StructuralStiffness, p.m_StructuralDamping);
        }
    // The rest length of a shear spring is the diagonal of a square cell, about 1.414 for a
    // distance of 1.
    const float diagonal = std::sqrt(2.0f * s * s);
    for (uint32_t i = 0; i < m_NumClothNodes; ++i)
    {
        // Looking only downwards adds each diagonal once; the last row has no node below and is
        // skipped.
        V_ClothNode* pNode = &m_pClothNodes[i];
        if (!pNode->m_pDown)
            continue;
        if (pNode->m_pDown->m_pLeft)
            add(pNode, pNode->m_pDown->m_pLeft, V_SPRING_TYPE_SHEAR, diagonal, p.m_ShearStiffness, p.m_ShearDamping);
        if (pNode->m_pDown->m_pRight)
            add(pNode, pNode->m_pDown->m_pRight, V_SPRING_TYPE_SHEAR, diagonal, p.m_ShearStiffness, p.m_ShearDamping);
    }
    // Bend springs join nodes two steps apart, so their rest length is twice the node distance.
    for (uint32_t c = 0; c < columns; ++c)
        for (uint32_t r = 0; r + 2 < rows; ++r)
            add(node(c, r), node(c, r + 2), V_SPRING_TYPE_BEND, 2.0f * s, p.m_BendStiffness, p.m_BendDamping);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c + 2 < columns; ++c)
            add(node(c, r), node(c + 2, r), V_SPRING_TYPE_BEND, 2.0f * s, p.m_BendStiffness, p.m_BendDamping);
    V_ASSERT(totalSprings == m_NumSprings);
    return true;
}

// Undoes the column-wise numbering: the remainder is the row and the quotient the column. With 4
// columns and 3 rows, vertex 7 is row 1, column 2, stored at 4 * 1 + 2 = 6. The number must be
// below the node count, so a vertex of the second side needs that count subtracted first.
uint32_t V_ClothClass::GetNodeStorageIndex(uint32_t vertexNumber) const
{
    const uint32_t rows = m_Properties.m_ClothRows;
    return rows == 0 ? 0 : m_Properties.m_ClothColumns * (vertexNumber % rows) + vertexNumber / rows;
}

V_ClothNode* V_ClothClass::GetNode(uint32_t index)
{
    V_ASSERT(index < m_NumClothNodes);
    return m_pClothNodes && index < m_NumClothNodes ? &m_pClothNodes[index] : nullptr;
}

V_ClothNode* V_ClothClass::GetNodes(uint32_t& count)
{
    V_ASSERT(m_IsCreated);
    V_ASSERT(m_pClothNodes);
    // The count is reported as 0 without an array, since m_NumClothNodes is then 0xFFFFFFFF.
    count = m_pClothNodes ? m_NumClothNodes : 0;
    return m_pClothNodes;
}

V_ClothNodePhysics* V_ClothClass::GetNodesPhysics(uint32_t& count)
{
    V_ASSERT(m_IsCreated);
    V_ASSERT(m_pClothNodesPhysics);
    count = m_pClothNodesPhysics ? m_NumClothNodes : 0;
    return m_pClothNodesPhysics;
}

V_ClothSpring* V_ClothClass::GetSprings(uint32_t& count)
{
    V_ASSERT(m_IsCreated);
    V_ASSERT(m_pSprings);
    count = m_pSprings ? m_NumSprings : 0;
    return m_pSprings;
}

// The list keeps the vertex number as given and converts it at each use. The mass of 0 marks the
// node as held.
void V_ClothClass::AddAttachment(uint32_t vertexNumber, uint32_t value)
{
    if (V_ClothNode* pNode = GetNode(GetNodeStorageIndex(vertexNumber)))
        pNode->m_pPhysics->m_Mass = 0.0f;
    m_Attachments.AddTail(V_ClothAttachmentPair{vertexNumber, value});
}

void V_ClothClass::RemoveAttachment(uint32_t vertexNumber)
{
    for (auto* node = m_Attachments.GetHeadNode(); node; node = node->next)
    {
        if (node->element.m_VertexNumber != vertexNumber)
            continue;
        m_Attachments.Remove(node);
        if (V_ClothNode* pNode = GetNode(GetNodeStorageIndex(vertexNumber)))
            pNode->m_pPhysics->m_Mass = 1.0f;
        // The loop must not step on from an entry that was just removed, so it ends with the first
        // match.
        return;
    }
}

bool V_ClothClass::FindAttachment(uint32_t vertexNumber, uint32_t& value) const
{
    for (auto* node = m_Attachments.GetHeadNode(); node; node = node->next)
    {
        if (node->element.m_VertexNumber == vertexNumber)
        {
            value = node->element.m_Value;
            return true;
        }
    }
    return false;
}

// Starts a walk that GetNextAttachment continues. hPosition is the caller's place in the list and
// becomes null at the end, so the current entry must not be removed during the walk.
V_ClothNode* V_ClothClass::GetFirstAttachment(V_CopyList<V_ClothAttachmentPair>::Node*& hPosition)
{
    hPosition = m_Attachments.GetHeadNode();
    return hPosition ? GetNode(GetNodeStorageIndex(hPosition->element.m_VertexNumber)) : nullptr;
}

V_ClothNode* V_ClothClass::GetNextAttachment(V_CopyList<V_ClothAttachmentPair>::Node*& hPosition)
{
    hPosition = hPosition ? hPosition->next : nullptr;
    return hPosition ? GetNode(GetNodeStorageIndex(hPosition->element.m_VertexNumber)) : nullptr;
}

void V_ClothClass::AddRigidBody(V_RigidBody* pRigidBody)
{
    V_ASSERT(pRigidBody);
    if (pRigidBody)
        m_RigidBodies.AddTail(pRigidBody);
}

void V_ClothClass::SaveInitialState()
{
    if (m_pClothNodesPhysicsInitialState && m_pClothNodesPhysics)
        std::copy_n(m_pClothNodesPhysics, m_NumClothNodes, m_pClothNodesPhysicsInitialState);
}

// Copies whole physics records back, mass and velocity included, as they were at the last
// SaveInitialState.
void V_ClothClass::RestoreInitialState()
{
    V_ASSERT(m_pClothNodesPhysicsInitialState);
    if (m_pClothNodesPhysicsInitialState && m_pClothNodesPhysics)
        std::copy_n(m_pClothNodesPhysicsInitialState, m_NumClothNodes, m_pClothNodesPhysics);
}

// Moves the current positions only; normals, velocities and the saved initial state stay as they
// are.
void V_ClothClass::TransformNodes(const V_Matrix& matrix)
{
    if (!m_pClothNodesPhysics)
        return;
    for (uint32_t i = 0; i < m_NumClothNodes; ++i)
        m_pClothNodesPhysics[i].m_Position.TransformCoord(matrix);
}

// Rest lengths are already scaled, so they are multiplied by the ratio of new to old. Going from 1
// to 2 and then to 3 applies 2 and 1.5, three times the original in all. The scale must not be 0,
// because the next call divides by it.
void V_ClothClass::SetScale(float scale)
{
    const float factor = scale / m_Scale;
    if (m_pSprings)
        for (uint32_t i = 0; i < m_NumSprings; ++i)
            m_pSprings[i].m_RestLength *= factor;
    m_Scale = scale;
}

// Counts what FillIndexStrip writes: 2 * rows for each pair of columns, 2 * columns for each pair
// of rows, and 4 for each join. For 2 by 2 that is 4 + 4 + 4 = 12. The unsigned subtraction of 6
// may wrap for a moment, but the sum comes out right.
uint32_t V_ClothClass::GetIndexCount(uint32_t columns, uint32_t rows)
{
    if (columns < 2 || rows < 2)
        return 0;
    return 2 * ((rows - 1) * columns - 6 + 2 * (columns + rows) + (columns - 1) * rows);
}

// Writes both sides as one triangle strip. A 2 by 2 cloth gives 0 2 1 3, the join 3 3 4 4, then 4
// 5 6 7. The second side pairs rows instead of columns, which reverses the winding so that it
// faces the other way.
bool V_ClothClass::FillIndexStrip(uint16_t* pIndices, uint32_t count) const
{
    V_ASSERT(pIndices);
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    const uint32_t n = m_NumClothNodes;
    if (!pIndices || count != GetIndexCount(columns, rows) || count == 0)
        return false;
    uint32_t indexOn = 0;
    auto put = [&](uint32_t index)
    {
        if (indexOn < count)
            pIndices[indexOn] = static_cast<uint16_t>(index);
        // Counting goes on past the end of the buffer, so the final comparison notices a mismatch
        // without anything being written outside.
        ++indexOn;
    };
    for (uint32_t c = 0; c + 1 < columns; ++c)
    {
        if (c > 0)
        {
            // Repeating the last and the next index makes triangles without area, which join two
            // strips invisibly. Four extra indices keep the next strip on an even position, and
            // with it the winding.
            const uint32_t previous = pIndices[indexOn - 1];
            put(previous);
            put(previous);
            put(c * rows);
            put(c * rows);
        }
        for (uint32_t r = 0; r < rows; ++r)
        {
            put(c * rows + r);
            put((c + 1) * rows + r);
        }
    }
    const uint32_t last = pIndices[indexOn - 1];
    put(last);
    put(last);
    put(n);
    put(n);
    for (uint32_t r = 0; r + 1 < rows; ++r)
    {
        if (r > 0)
        {
            const uint32_t previous = pIndices[indexOn - 1];
            put(previous);
            put(previous);
            put(n + r);
            put(n + r);
        }
        for (uint32_t c = 0; c < columns; ++c)
        {
            put(n + c * rows + r);
            put(n + c * rows + r + 1);
        }
    }
    V_ASSERT(indexOn == m_NumIndices);
    return indexOn == count;
}
