#include "d3d9/D3D9CallCounter.h"

#include <numeric>

void D3D9CallCounter::CountRenderState(D3DRENDERSTATETYPE state)
{
    if (state < D3D9_RENDERSTATE_LIMIT)
        ++m_RenderStates[state];
}

UINT D3D9CallCounter::RenderStateCalls(D3DRENDERSTATETYPE state) const
{
    return state < D3D9_RENDERSTATE_LIMIT ? m_RenderStates[state] : 0;
}

UINT D3D9CallCounter::TotalCalls() const
{
    return std::accumulate(m_Calls.begin(), m_Calls.end(), UINT(0));
}

void D3D9CallCounter::Reset()
{
    m_Calls.fill(0);
    m_RenderStates.fill(0);
    m_Trace.clear();
    m_IsTracing = false;
}
