#pragma once
// The brush shape every brush tool reads: its size in cells, softness, rate, falloff and smoothing rate, and a grid
// of per-cell weights from an elliptical falloff. The brushes window edits it; each brush command keeps a copy.

#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/text/V_String.h"

#include "mfc/core/AfxTypes.h"

#include <cstdint>

class CDC;
class V_Vector;

class MedBrush
{
public:
    explicit MedBrush(uint32_t id = 0);
    MedBrush(const MedBrush& other);
    // Copies every field and the name, and the weight grid into a fresh array (none when the source has none).
    MedBrush& operator=(const MedBrush& other);
    ~MedBrush() = default;

    // The grid again from the size, softness and falloff: width × height weights, row-major.
    void BuildWeights();
    // The weight of a cell at offset (x, y, z) from the centre, in cells, of an ellipse of half axes a and b.
    float Falloff(const V_Vector& offset, float a, float b) const;
    // The weight of column j, row i; 0 without a grid or outside it.
    // Inline: the footprint asks it for every cell under the brush at each cursor move.
    float GetWeight(uint32_t column, uint32_t row) const
    {
        if (m_pWeights == nullptr || column >= m_Width || row >= m_Height)
            return 0.0f;
        return m_pWeights[column + static_cast<size_t>(row) * m_Width];
    }
    bool HasWeights() const { return m_pWeights != nullptr; }

    // The brush in a rectangle of a window, full weight in the colour: one pixel per cell, centred, when it fits
    // 98 % of the rectangle; else scaled to half the rectangle with its "%dx%d" size below. Builds the weights.
    void DrawPreview(CDC& dc, const CRect& rect, COLORREF colour);
    // The weights stretched over the rectangle, one pixel at a time.
    void PaintWeights(const CRect& rect, CDC& dc, COLORREF colour);
    // The colour over the button face by a weight: 0 is the face, 1 the colour.
    static COLORREF BlendWithButtonFace(COLORREF colour, float weight);
    // The cells of the grid, 0 without one.
    uint32_t GetNumWeights() const { return m_pWeights != nullptr ? m_Width * m_Height : 0; }

    uint32_t m_ID;
    uint32_t m_Width = 1;
    uint32_t m_Height = 1;
    bool m_ConstrainProportions = true;
    float m_Softness = 1.0f;
    // The tools' opacity, speed or strength, 0 to 1.
    float m_Rate = 1.0f;
    // 0.5 is a straight fall from the centre to the edge.
    float m_Falloff = 0.5f;
    int32_t m_SmoothingRate = 100;
    V_String m_Name;
    // m_Width × m_Height weights; null until built.
    V_OwnedPtr<float[]> m_pWeights;
};
