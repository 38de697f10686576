#pragma once
// A rectangle x0, y0, x1, y1 in a float and an integer form (x0 ≤ x1 assumed). Overlap and containment take
// y0 ≤ y1; point tests come for both orientations of y.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// Which sides of two overlapping rectangles lie within the other's extent across them: a rectangle's x0 side when
// the other's x0 ≤ x0 ≤ x1, its y0 side when the other's y0 ≤ y0 ≤ y1, and so on. The first four are the
// rectangle asked, the last four the other one.
struct V_RectOverlapFlags
{
    bool x0, y0, x1, y1;
    bool otherX0, otherY0, otherX1, otherY1;
};

template <typename T> class V_RectT
{
public:
    T x0{}, y0{}, x1{}, y1{};

    V_RectT() = default;
    V_RectT(T left, T top, T right, T bottom) : x0(left), y0(top), x1(right), y1(bottom) {}
    V_RectT(const V_Vector& a, const V_Vector& b)
        : x0(static_cast<T>(a.x)), y0(static_cast<T>(a.y)), x1(static_cast<T>(b.x)), y1(static_cast<T>(b.y))
    {
    }

    void Set(T left, T top, T right, T bottom)
    {
        x0 = left;
        y0 = top;
        x1 = right;
        y1 = bottom;
    }
    void Clear() { Set(T{}, T{}, T{}, T{}); }

    bool Overlaps(const V_RectT& b) const { return b.x0 <= x1 && x0 <= b.x1 && b.y0 <= y1 && y0 <= b.y1; }
    // All clear, and false, when the two do not overlap.
    bool GetOverlapFlags(const V_RectT& b, V_RectOverlapFlags& flags) const
    {
        flags = {};
        if (!Overlaps(b))
            return false;
        flags = {Between(x0, b.x0, b.x1), Between(y0, b.y0, b.y1), Between(x1, b.x0, b.x1), Between(y1, b.y0, b.y1),
                 Between(b.x0, x0, x1), Between(b.y0, y0, y1),     Between(b.x1, x0, x1), Between(b.y1, y0, y1)};
        return true;
    }
    bool Contains(const V_RectT& b) const { return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1; }
    // y0 ≤ y1 (y down, and the integer form).
    bool ContainsPoint(T x, T y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
    bool ContainsPointYDown(T x, T y) const { return ContainsPoint(x, y); }
    bool ContainsPointYDown(const V_Vector& p) const { return ContainsPoint(static_cast<T>(p.x), static_cast<T>(p.y)); }
    // y up: y0 is the top, y1 ≤ y ≤ y0.
    bool ContainsPointYUp(T x, T y) const { return x0 <= x && x <= x1 && y1 <= y && y <= y0; }
    bool ContainsPointYUp(const V_Vector& p) const
    {
        return ContainsPointYUp(static_cast<T>(p.x), static_cast<T>(p.y));
    }

private:
    static bool Between(T value, T low, T high) { return low <= value && value <= high; }
};

using V_Rect = V_RectT<float>;
using V_RectInt = V_RectT<int32_t>;
