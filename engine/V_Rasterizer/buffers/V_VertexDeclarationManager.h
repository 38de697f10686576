#pragma once
// Hands out vertex declarations by handle from a fixed pool.

#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Rasterizer/buffers/V_VertexDeclaration.h"

using HVVERTEXDECLARATION = V_ManagerPool<V_VertexDeclaration>::Handle;

constexpr uint32_t V_MAX_VERTEX_DECLARATIONS = 64;

class V_VertexDeclarationManager
{
public:
    V_VertexDeclarationManager() = delete;

    static void Init();
    static void Kill();
    // The empty handle when the pool is full or the declaration could not be made.
    static HVVERTEXDECLARATION CreateVertexDeclaration(const DWORD* fvfList);
    static void DestroyVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration);
    static V_VertexDeclaration* GetVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration);
    static uint32_t GetMemorySize();

private:
    static V_ManagerPool<V_VertexDeclaration> m_VertexDeclarations;
};
