/*
 * Keeps the two middle layers of a meta-material's tree, methods within a level and passes within
 * a method, as counted arrays that their owner frees. A new level builds a method, which builds a
 * pass, so a default-constructed branch is complete down to its pass. Copying duplicates the array
 * below, and removal builds a new array, so pointers got from GetPass or GetMethod must not be
 * kept across it.
 */
#include "V_Rasterizer/materials/V_MetaMaterialLOD.h"

#include <algorithm>

V_MetaMaterialMethod::V_MetaMaterialMethod()
{
    AddPass();
}

V_MetaMaterialMethod::~V_MetaMaterialMethod()
{
    FreePasses();
}

void V_MetaMaterialMethod::FreePasses()
{
    V_FreeArray(m_pPasses);
    m_NumPasses = 0;
}

// The members start as an empty array, so the assignment has nothing old to replace and no default
// pass is added.
V_MetaMaterialMethod::V_MetaMaterialMethod(const V_MetaMaterialMethod& other)
{
    *this = other;
}

V_MetaMaterialMethod& V_MetaMaterialMethod::operator=(const V_MetaMaterialMethod& other)
{
    // Self-assignment is skipped so that the array is not replaced while it is also the source.
    if (this != &other)
        V_MetaMaterialAssign(m_pPasses, m_NumPasses, other.m_pPasses, other.m_NumPasses, V_THIS_FILE, __LINE__);
    return *this;
}

int32_t V_MetaMaterialMethod::AddPass()
{
    const uint32_t index = m_NumPasses;
    V_MetaMaterialResize(m_pPasses, m_NumPasses, index + 1, V_THIS_FILE, __LINE__);
    return static_cast<int32_t>(index);
}

bool V_MetaMaterialMethod::RemovePass(uint32_t index)
{
    // The minimum of 1 protects the only pass. With three passes, removing index 1 moves pass 2
    // down to index 1.
    return V_MetaMaterialRemoveAt(m_pPasses, m_NumPasses, index, 1, V_THIS_FILE, __LINE__);
}

// Frees first, so no old pass is carried over; the new ones are default passes until the reader
// fills them.
void V_MetaMaterialMethod::SetNumPasses(uint32_t count)
{
    FreePasses();
    V_MetaMaterialResize(m_pPasses, m_NumPasses, count, V_THIS_FILE, __LINE__);
}

uint32_t V_MetaMaterialMethod::GetMaxStageCount() const
{
    uint32_t most = 0;
    for (uint32_t i = 0; i < m_NumPasses; ++i)
        most = std::max(most, m_pPasses[i].GetNumStages());
    return most;
}

// A result of 0 means either that sampler 0 is the highest used or that no sampler has a texture.
uint32_t V_MetaMaterialMethod::GetHighestUsedSampler() const
{
    uint32_t highest = 0;
    for (uint32_t i = 0; i < m_NumPasses; ++i)
        highest = std::max(highest, m_pPasses[i].GetHighestUsedSampler());
    return highest;
}

V_MetaMaterialLOD::V_MetaMaterialLOD()
{
    AddMethod();
}

V_MetaMaterialLOD::~V_MetaMaterialLOD()
{
    V_FreeArray(m_pMethods);
}

V_MetaMaterialLOD::V_MetaMaterialLOD(const V_MetaMaterialLOD& other)
{
    *this = other;
}

V_MetaMaterialLOD& V_MetaMaterialLOD::operator=(const V_MetaMaterialLOD& other)
{
    if (this != &other)
        V_MetaMaterialAssign(m_pMethods, m_NumMethods, other.m_pMethods, other.m_NumMethods, V_THIS_FILE, __LINE__);
    return *this;
}

int32_t V_MetaMaterialLOD::AddMethod()
{
    const uint32_t index = m_NumMethods;
    V_MetaMaterialResize(m_pMethods, m_NumMethods, index + 1, V_THIS_FILE, __LINE__);
    return static_cast<int32_t>(index);
}

bool V_MetaMaterialLOD::RemoveMethod(uint32_t index)
{
    return V_MetaMaterialRemoveAt(m_pMethods, m_NumMethods, index, 1, V_THIS_FILE, __LINE__);
}

// The count is zeroed together with the free, so the resize starts from an empty array and keeps
// none of the old methods.
void V_MetaMaterialLOD::SetNumMethods(uint32_t count)
{
    V_FreeArray(m_pMethods);
    m_NumMethods = 0;
    V_MetaMaterialResize(m_pMethods, m_NumMethods, count, V_THIS_FILE, __LINE__);
}
