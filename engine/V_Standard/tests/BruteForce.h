#pragma once
// Brute-force references for the box and frustum tests, in double precision and independent of the code under test:
// dense sampling proves an overlap, a supporting plane found by Frank-Wolfe iteration proves a separation, and cases
// that neither proves (grazing contact) are left undecided.

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Quat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BruteForce
{
struct D3
{
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit D3(const V_Vector& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const { return std::sqrt(Dot(*this)); }
};

// An oriented box with exact axes.
struct Box
{
    D3 centre, axes[3];
    double half[3];

    explicit Box(const V_BBox& b) : centre(b.m_Centre), half{b.m_HalfDims.x, b.m_HalfDims.y, b.m_HalfDims.z}
    {
        const double w = b.m_Rotation.w, x = b.m_Rotation.x, y = b.m_Rotation.y, z = b.m_Rotation.z;
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        const double qw = w / n, qx = x / n, qy = y / n, qz = z / n;
        axes[0] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)};
        axes[1] = {2 * (qx * qy - qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qw * qx)};
        axes[2] = {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)};
    }
    D3 Point(double a, double b, double c) const
    {
        return centre + axes[0] * (a * half[0]) + axes[1] * (b * half[1]) + axes[2] * (c * half[2]);
    }
    // Inside the box shrunk (margin > 0) or grown (margin < 0) on every side.
    bool Contains(const D3& p, double margin) const
    {
        const D3 d = p - centre;
        for (int i = 0; i < 3; ++i)
        {
            if (std::fabs(d.Dot(axes[i])) > half[i] - margin)
                return false;
        }
        return true;
    }
    std::vector<D3> Corners() const
    {
        std::vector<D3> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Point(i & 4 ? 1 : -1, i & 2 ? 1 : -1, i & 1 ? 1 : -1));
        return corners;
    }
    // Points on a grid through the whole volume, faces included.
    std::vector<D3> Samples(int steps) const
    {
        std::vector<D3> points;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
                for (int k = 0; k <= steps; ++k)
                    points.push_back(Point(2.0 * i / steps - 1, 2.0 * j / steps - 1, 2.0 * k / steps - 1));
        return points;
    }
};

// A lower bound of the distance between the convex hulls of two point sets (0 or less proves nothing).
inline double SeparationLowerBound(const std::vector<D3>& a, const std::vector<D3>& b, int iterations = 400)
{
    std::vector<D3> difference;
    for (const D3& p : a)
        for (const D3& q : b)
            difference.push_back(p - q);
    D3 x = difference[0];
    double best = -1e300;
    for (int it = 0; it < iterations; ++it)
    {
        const double length = x.Length();
        if (length == 0.0)
            return 0.0;
        const D3* s = &difference[0];
        for (const D3& v : difference)
        {
            if (v.Dot(x) < s->Dot(x))
                s = &v;
        }
        best = std::max(best, s->Dot(x) / length);
        const D3 step = x - *s;
        const double denominator = step.Dot(step);
        if (denominator == 0.0)
            break;
        const double gamma = std::clamp(x.Dot(step) / denominator, 0.0, 1.0);
        x = x - step * gamma;
    }
    return best;
}

enum class Answer
{
    Overlap,
    Separate,
    Undecided
};

inline const char* Name(Answer a)
{
    return a == Answer::Overlap ? "overlap" : (a == Answer::Separate ? "separate" : "undecided");
}

// The frustum as the box test sees it: eye, basis and bounds.
struct Frustum
{
    D3 eye, right, forward, up;
    double n, f, l, u;

    D3 Point(double s, double a, double b) const // depth s, a and b in -1..1 across the cross-section
    {
        return eye + forward * s + right * (a * l * s / n) + up * (b * u * s / n);
    }
    bool Contains(const D3& p, double margin) const
    {
        const D3 d = p - eye;
        const double s = d.Dot(forward);
        if (s < n + margin || s > f - margin)
            return false;
        return std::fabs(d.Dot(right)) <= l * s / n - margin && std::fabs(d.Dot(up)) <= u * s / n - margin;
    }
    std::vector<D3> Corners() const
    {
        std::vector<D3> corners;
        for (double s : {n, f})
            for (double a : {-1.0, 1.0})
                for (double b : {-1.0, 1.0})
                    corners.push_back(Point(s, a, b));
        return corners;
    }
    std::vector<D3> Samples(int steps) const
    {
        std::vector<D3> points;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
                for (int k = 0; k <= steps; ++k)
                    points.push_back(Point(n + (f - n) * i / steps, 2.0 * j / steps - 1, 2.0 * k / steps - 1));
        return points;
    }
    // Signed distances to the six bounding planes, outward positive.
    std::vector<double> PlaneDistances(const D3& p) const
    {
        const D3 d = p - eye;
        const double s = d.Dot(forward), a = d.Dot(right), b = d.Dot(up);
        const double sideX = std::sqrt(n * n + l * l), sideY = std::sqrt(n * n + u * u);
        return {(-n * a - l * s) / sideX, (n * a - l * s) / sideX, n - s, s - f,
                (n * b - u * s) / sideY,  (-n * b - u * s) / sideY};
    }
};
} // namespace BruteForce
