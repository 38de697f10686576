#pragma once
// The sample data's shader effects, in our effect format: one per row of the ShaderEffects table (the row's
// position is the archive resource identifier), then the include files they share, found in the archive by name.

#include <string>
#include <vector>

struct SampleShaderEffect
{
    const char16_t* m_Row;
    const char16_t* m_FileName;
    const char* m_Source;
};

class SampleShaderEffects
{
public:
    static const std::vector<SampleShaderEffect>& Effects();
    // Rows are null: includes have no table row.
    static const std::vector<SampleShaderEffect>& Includes();
};
