/*
 * Keeps the tallies of draws and render states and sums or clears the counter's arrays.
 */
#include "d3d9/D3D9CallCounter.h"

#include <numeric>

void D3D9CallCounter::CountRenderState(D3DRENDERSTATETYPE state)
{
    // The state serves directly as an array index, so values at or past the limit are dropped.
    if (state < D3D9_RENDERSTATE_LIMIT)
        ++m_RenderStates[state];
}

void D3D9CallCounter::CountDraw(D3DPRIMITIVETYPE type, UINT primitives, UINT vertices)
{
    ++m_Draws;
    m_VerticesNamed += vertices;
    switch (type)
    {
    case D3DPT_POINTLIST:
        m_Points += primitives;
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
        m_Lines += primitives;
        break;
    // What remains are triangle lists, strips and fans.
    default:
        m_Triangles += primitives;
        break;
    }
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
    // Clearing ends a running trace too; StartTrace must be called again to record.
    m_IsTracing = false;
    m_Draws = m_Triangles = m_Lines = m_Points = m_VerticesNamed = 0;
}
