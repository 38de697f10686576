// Reads arbitrary bytes as a vector spline record and as a quaternion spline record: every outcome must be a clean
// false or a spline that evaluates without reading out of its tables.
#include "V_Standard/V_File.h"
#include "V_Standard/V_QuatSpline.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/V_VectorSpline.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32Path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
const std::u16string& RecordPath()
{
    static const std::u16string path = []
    {
        V_Standard::Init();
        // An assertion raised by a strange but readable spline is answered Ignore: it is not a fault here.
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
        static const std::string native = "/tmp/fuzz_spline_record_" + std::to_string(getpid()) + ".bin";
        std::atexit([] { unlink(native.c_str()); });
        return Win32FromNativePath(native);
    }();
    return path;
}

bool Open(const uint8_t* data, size_t size, V_File& file)
{
    const std::u16string& path = RecordPath();
    V_File::WriteFileFromBuffer(path.c_str(), data, static_cast<uint32_t>(size));
    return file.OpenForRead(path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    {
        V_File file;
        V_VectorSpline spline;
        if (Open(data, size, file) && spline.ReadFromFile(file) && spline.GetNumControlPoints() >= 2)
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
        if (Open(data, size, file) && spline.ReadFromFile(file) && spline.GetNumKeys() >= 2)
        {
            V_Quat q;
            for (float t = 0.0f; t <= 1.0f; t += 0.1f)
                spline.GetRotationAtFraction(t, q);
        }
    }
    return 0;
}
