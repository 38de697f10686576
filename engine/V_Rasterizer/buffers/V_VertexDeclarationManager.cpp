/*
 * Keeps a fixed pool of Direct3D vertex declarations and hands them out as handles. Init must run
 * before the first create; Kill ends the Direct3D objects and then the pool. A create that fails
 * gives its pool slot back, so failures use up no room.
 */
#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"

#include "V_Rasterizer/V_Rasterizer.h"

V_ManagerPool<V_VertexDeclaration> V_VertexDeclarationManager::m_VertexDeclarations;

namespace
{
// A declaration object in the 32-bit layout the memory reports count.
constexpr uint32_t kDeclarationObjectSize = 12;
} // namespace

void V_VertexDeclarationManager::Init()
{
    // Ends what an earlier Init set up, so Init can be called again.
    Kill();
    m_VertexDeclarations.Init(V_MAX_VERTEX_DECLARATIONS, u"V_VertexDeclarationManager.cpp", __LINE__);
}

void V_VertexDeclarationManager::Kill()
{
    // The declarations are killed first, while the pool still holds them.
    m_VertexDeclarations.ForEachUsed([](V_VertexDeclaration& declaration) { declaration.Kill(); });
    m_VertexDeclarations.Destroy();
}

HVVERTEXDECLARATION V_VertexDeclarationManager::CreateVertexDeclaration(const DWORD* fvfList)
{
    HVVERTEXDECLARATION handle = V_INVALID_HANDLE;
    V_VertexDeclaration* declaration = m_VertexDeclarations.Acquire(handle);
    if (declaration == nullptr)
        return V_INVALID_HANDLE;
    if (!declaration->Create(fvfList))
    {
        m_VertexDeclarations.Release(handle);
        return V_INVALID_HANDLE;
    }
    return handle;
}

void V_VertexDeclarationManager::DestroyVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration)
{
    V_VertexDeclaration* declaration = GetVertexDeclaration(hVertexDeclaration);
    // An unknown handle, an entry without a Direct3D object or a rasterizer that is not running
    // makes this do nothing.
    if (declaration == nullptr || declaration->GetDirect3DVertexDeclaration() == nullptr ||
        !V_Rasterizer::IsInitialized())
        return;
    declaration->Kill();
    m_VertexDeclarations.Release(hVertexDeclaration);
}

V_VertexDeclaration* V_VertexDeclarationManager::GetVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration)
{
    return V_ManagerPool<V_VertexDeclaration>::Get(hVertexDeclaration);
}

uint32_t V_VertexDeclarationManager::GetMemorySize()
{
    // Counts the pool's capacity, not the declarations in use.
    return m_VertexDeclarations.GetCapacity() * (kDeclarationObjectSize + V_POOL_LIST_NODE_SIZE);
}
