// Reads arbitrary bytes as a vector spline record and as a quaternion spline record: every outcome must be a clean
// false or a spline that evaluates without an assertion and without reading out of its tables. What a refused read
// leaves is evaluated too: a caller may still draw the spline it read into.
#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "V_Standard/geometry/V_QuatSpline.h"
#include "V_Standard/geometry/V_VectorSpline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr const char16_t* RECORD = u"\\fuzz\\record.bin";

bool Open(V_File& file)
{
    return file.OpenForRead(RECORD);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    FuzzStartEngine();
    V_File::SetMemoryFile(RECORD, size != 0 ? data : reinterpret_cast<const uint8_t*>(""), uint32_t(size));
    // The splines live for one input, so that what an input allocates it also frees: libFuzzer runs an input
    // whose allocations and frees do not balance a second time, under the leak checker.
    {
        V_File file;
        V_VectorSpline spline;
        const bool read = Open(file) && spline.ReadFromFile(file);
        if (!read && spline.GetNumControlPoints() != 0)
            std::abort();
        if (spline.GetNumControlPoints() >= 2)
        {
            V_Vector p;
            for (float u = -1.0f; u <= static_cast<float>(spline.GetNumControlPoints()); u += 0.37f)
                spline.GetPoint(u, p);
            if (spline.IsArcLength() && spline.GetTotalArcLength() >= 0.0f)
            {
                for (float t = 0.0f; t <= 1.0f; t += 0.1f)
                    spline.GetPointAtFraction(t, p);
            }
        }
    }
    {
        V_File file;
        V_QuatSpline spline;
        const bool read = Open(file) && spline.ReadFromFile(file);
        if (!read && spline.GetNumKeys() != 0)
            std::abort();
        if (spline.GetNumKeys() >= 2)
        {
            V_Quat q;
            for (float t = 0.0f; t <= 1.0f; t += 0.1f)
                spline.GetRotationAtFraction(t, q);
        }
    }
    return 0;
}
