/*
 * Runs Direct3D's fixed-function texture stages as generated GLSL programs. Apply packs the states
 * that shape the shader into a key, Find takes the program from a least-recently-used cache or
 * compiles what Source writes, and the texture factor and stage constants follow as uniforms.
 * ApplyCoordinates works separately on GL's texture matrices and coordinate generation,
 * remembering per unit what it last sent. A GL context must be current for everything except
 * building the key and the source text.
 */
#include "d3d9/D3D9TextureStages.h"

#include "d3d9/D3D9Texture.h"
#include "d3d9/GLStateMap.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace
{
// These values are stored in the key, where they decide which sampler type Source declares for a
// stage.
enum TextureKind : uint32_t
{
    kNoTexture = 0,
    kTexture2D = 1,
    kTextureCube = 2,
};

// Per stage in the key: colour op, colour arguments 1, 2, 0, alpha op, alpha arguments 1, 2, 0, destination,
// texture kind, projection divisor (0: none, else the coordinate that divides).
constexpr size_t kStageFields = 11;

// Builds the GLSL text for one argument: the low four bits pick the source, then the modifier bits
// wrap it. The result is a plain name, an indexed one or a bracketed expression, so Operation can
// join arguments without adding brackets.
std::string Argument(DWORD code, DWORD stage)
{
    std::string value;
    switch (code & 0xF)
    {
    case D3DTA_DIFFUSE:
        value = "diffuse";
        break;
    case D3DTA_TEXTURE:
        value = "texel";
        break;
    case D3DTA_TFACTOR:
        value = "u_TFactor";
        break;
    case D3DTA_SPECULAR:
        value = "gl_SecondaryColor";
        break;
    case D3DTA_TEMP:
        value = "temp";
        break;
    case D3DTA_CONSTANT:
        value = "u_Constant[" + std::to_string(stage) + "]";
        break;
    default:
        // D3DTA_CURRENT comes here, along with codes that have no case.
        value = "current";
        break;
    }
    // Complement is applied before alpha replication, so a texture argument with both becomes
    // ((vec4(1.0) - texel)).aaaa.
    if ((code & D3DTA_COMPLEMENT) != 0)
        value = "(vec4(1.0) - " + value + ")";
    if ((code & D3DTA_ALPHAREPLICATE) != 0)
        value = "(" + value + ").aaaa";
    return value;
}

// The operation over whole vectors; the caller takes the colour or the alpha part.
std::string Operation(DWORD op, const std::string& a0, const std::string& a1, const std::string& a2)
{
    // The returned expression has no outer brackets, so Source adds them before taking .rgb or .a.
    // Values may leave the range 0 to 1 here; Source clamps them at the end of the stage.
    switch (op)
    {
    case D3DTOP_SELECTARG1:
    case D3DTOP_PREMODULATE:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
        return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X:
        return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
        // Taking the product away keeps the sum within 1: 0.5 and 0.5 give 0.75.
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA:
        // mix returns its second value at weight 1, so argument 1 goes second: a diffuse alpha of
        // 0.25 takes a quarter of argument 1 and three quarters of argument 2.
        return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", texel.a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_TFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        // Argument 1 is taken as already multiplied by its alpha, so only argument 2 is scaled.
        return a1 + " + " + a2 + " * (1.0 - texel.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return a1 + " + " + a1 + ".aaaa * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return a1 + " * " + a2 + " + " + a1 + ".aaaa";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "(vec4(1.0) - " + a1 + ") * " + a2 + " + " + a1 + ".aaaa";
    case D3DTOP_DOTPRODUCT3:
        // Subtracting 0.5 from both sides and multiplying by 4 equals expanding each to -1 to 1
        // first. Two vectors of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
        return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
    case D3DTOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        // The bump-environment operations are not offered (the capabilities say so): the stage passes through.
        return "current";
    }
}

DWORD FogMode(const DWORD* rs)
{
    if (rs[D3DRS_FOGENABLE] == FALSE)
        return D3DFOG_NONE;
    // Table fog wins when both modes are set. Enabled fog with neither mode set still comes out as
    // D3DFOG_NONE.
    return rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
}

void SetGeneration(GLenum coordinate, GLint mode)
{
    glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
}

void EnableGeneration(bool s, bool t, bool r, bool q)
{
    const GLenum caps[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    const bool on[4] = {s, t, r, q};
    // All four switches are written each time, so nothing stays enabled from the unit's previous
    // mode.
    for (int i = 0; i < 4; ++i)
    {
        if (on[i])
            glEnable(caps[i]);
        else
            glDisable(caps[i]);
    }
}

// Camera-space coordinates with w = 1: the generated vector is (x, y, z, 1), as Direct3D hands it to the matrix.
void ApplyGeneration(DWORD generation)
{
    // Works on whichever texture unit is active, so the caller selects it first. Passing through
    // needs only the switches off, as the stored modes then have no effect.
    if (generation == D3DTSS_TCI_PASSTHRU)
    {
        EnableGeneration(false, false, false, false);
        return;
    }
    static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // This plane makes q the vertex's own w, which is 1 for an ordinary position. It takes effect
    // only in the cases below that enable q.
    glTexGenfv(GL_Q, GL_OBJECT_PLANE, planes[3]);
    SetGeneration(GL_Q, GL_OBJECT_LINEAR);
    switch (generation)
    {
    case D3DTSS_TCI_CAMERASPACEPOSITION:
        // Eye planes are taken through the model-view matrix in force when they are given: identity here.
        glMatrixMode(GL_MODELVIEW);
        // The push and pop keep the caller's model-view matrix, and model-view remains the matrix
        // mode afterwards.
        glPushMatrix();
        glLoadIdentity();
        glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
        glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
        glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        glPopMatrix();
        SetGeneration(GL_S, GL_EYE_LINEAR);
        SetGeneration(GL_T, GL_EYE_LINEAR);
        SetGeneration(GL_R, GL_EYE_LINEAR);
        EnableGeneration(true, true, true, true);
        break;
    case D3DTSS_TCI_CAMERASPACENORMAL:
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
    {
        // These modes compute their vectors from the normal and eye position, so they need no
        // planes.
        const GLint mode = generation == D3DTSS_TCI_CAMERASPACENORMAL ? GL_NORMAL_MAP : GL_REFLECTION_MAP;
        SetGeneration(GL_S, mode);
        SetGeneration(GL_T, mode);
        SetGeneration(GL_R, mode);
        EnableGeneration(true, true, true, true);
        break;
    }
    case D3DTSS_TCI_SPHEREMAP:
        SetGeneration(GL_S, GL_SPHERE_MAP);
        SetGeneration(GL_T, GL_SPHERE_MAP);
        // Sphere mapping yields only s and t; r and q stay the vertex's own.
        EnableGeneration(true, true, false, false);
        break;
    default:
        EnableGeneration(false, false, false, false);
        break;
    }
}
} // namespace

D3D9TextureStages::~D3D9TextureStages()
{
    for (auto& entry : m_Programs)
    {
        // An entry whose program failed to build has no name to delete.
        if (entry.second.name != 0)
            glDeleteProgram(entry.second.name);
    }
}

// Writes eleven values for each active stage, a lone D3DTOP_DISABLE if a stage ends the chain,
// then the specular flag and the fog mode. One active stage followed by a disabled one makes 11 +
// 1 + 2 = 14 values.
void D3D9TextureStages::MakeKey(const StageStates& stages, const D3D9BaseTexture* const* textures,
                                const DWORD* renderStates, Key& key)
{
    key.clear();
    for (DWORD stage = 0; stage < D3D9_MAX_TEXTURE_STAGES; ++stage)
    {
        const auto& s = stages[stage];
        const DWORD colourOp = s[D3DTSS_COLOROP];
        key.push_back(colourOp);
        // States behind a disabled stage have no effect. Leaving them out lets settings that
        // differ only there share one program.
        if (colourOp == D3DTOP_DISABLE)
            break;
        const D3D9BaseTexture* texture = textures[stage];
        uint32_t kind = kNoTexture;
        // Only the kind enters the key, so changing to another texture of the same kind keeps the
        // program.
        if (texture != nullptr)
            kind = texture->IsCubeMap() ? kTextureCube : kTexture2D;
        const DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
        // With projection on, the low byte is the coordinate count, and the last of those
        // coordinates divides: a count of 3 stores 3, for z.
        const uint32_t divisor = (flags & D3DTTFF_PROJECTED) != 0 ? (flags & 0xFF) : 0;
        // Anything but the temporary register counts as current, so equivalent settings do not
        // produce separate programs.
        const DWORD result = s[D3DTSS_RESULTARG] == D3DTA_TEMP ? D3DTA_TEMP : D3DTA_CURRENT;
        key.insert(key.end(), {s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], s[D3DTSS_COLORARG0], s[D3DTSS_ALPHAOP],
                               s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], s[D3DTSS_ALPHAARG0], result, kind, divisor});
    }
    // These two must stay last and in this order, because Source reads them from the key's end.
    key.push_back(renderStates[D3DRS_SPECULARENABLE] != FALSE ? 1u : 0u);
    key.push_back(FogMode(renderStates));
}

std::string D3D9TextureStages::Source(const Key& key)
{
    std::string body;
    std::string declarations = "#version 120\nuniform vec4 u_TFactor;\nuniform vec4 u_Constant[8];\n";
    size_t at = 0;
    // The last two entries are not stage data. The size test stops the loop before them when no
    // stage is disabled.
    for (DWORD stage = 0; stage < D3D9_MAX_TEXTURE_STAGES && at < key.size() - 2; ++stage)
    {
        const DWORD colourOp = key[at];
        if (colourOp == D3DTOP_DISABLE)
            break;
        // Skips the colour operation, so f[0] is colour argument 1 and f[9] the divisor.
        const uint32_t* f = &key[at + 1];
        at += kStageFields;
        const std::string n = std::to_string(stage);
        const uint32_t kind = f[8];
        const uint32_t divisor = f[9];
        std::string coordinates = "gl_TexCoord[" + n + "]";
        // For stage 0 and a divisor of 3 this writes (gl_TexCoord[0] / gl_TexCoord[0].z). Zero and
        // one leave the coordinates undivided.
        if (divisor >= 2 && divisor <= 4)
        {
            const char* last = divisor == 2 ? "y" : divisor == 3 ? "z" : "w";
            coordinates = "(" + coordinates + " / " + coordinates + "." + last + ")";
        }
        if (kind == kTexture2D)
        {
            declarations += "uniform sampler2D s_Texture" + n + ";\n";
            body += "    texel = texture2D(s_Texture" + n + ", " + coordinates + ".xy);\n";
        }
        else if (kind == kTextureCube)
        {
            declarations += "uniform samplerCube s_Texture" + n + ";\n";
            body += "    texel = textureCube(s_Texture" + n + ", " + coordinates + ".xyz);\n";
        }
        else
        {
            // White leaves the other side of a modulate unchanged. Writing it also stops the
            // previous stage's texel from carrying over.
            body += "    texel = vec4(1.0);\n";
        }
        // The key holds arguments in the order 1, 2, 0 while Operation takes 0, 1, 2, hence f[2],
        // f[0], f[1] here and f[6], f[4], f[5] for alpha.
        const std::string colour =
            Operation(colourOp, Argument(f[2], stage), Argument(f[0], stage), Argument(f[1], stage));
        body += "    result.rgb = (" + colour + ").rgb;\n";
        const DWORD alphaOp = f[3];
        // The dot product fills alpha as well, so the stage's alpha operation is ignored.
        if (colourOp == D3DTOP_DOTPRODUCT3)
            body += "    result.a = result.r;\n";
        else if (alphaOp == D3DTOP_DISABLE)
            body += "    result.a = current.a;\n";
        else
            body += "    result.a = (" + Operation(alphaOp, Argument(f[6], stage), Argument(f[4], stage),
                                              Argument(f[5], stage)) +
                    ").a;\n";
        // The stage is worked out in result and stored only now, so its colour and alpha both read
        // the old registers. Writing to temp leaves current as it was for the next stage.
        body += std::string("    ") + (f[7] == D3DTA_TEMP ? "temp" : "current") + " = clamp(result, 0.0, 1.0);\n";
    }
    // Specular is added after the last stage and before the fog, so fog covers it too.
    if (key[key.size() - 2] != 0)
        body += "    current.rgb = clamp(current.rgb + gl_SecondaryColor.rgb, 0.0, 1.0);\n";
    switch (key.back())
    {
    case D3DFOG_LINEAR:
        // The factor is the share of its own colour a pixel keeps: with a start of 10 and an end
        // of 50, a distance of 20 gives (50 - 20) / 40 = 0.75.
        body += "    float fog = (gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale;\n";
        break;
    case D3DFOG_EXP:
        body += "    float fog = exp(-gl_Fog.density * gl_FogFragCoord);\n";
        break;
    case D3DFOG_EXP2:
        body += "    float fog = exp(-pow(gl_Fog.density * gl_FogFragCoord, 2.0));\n";
        break;
    default:
        break;
    }
    if (key.back() != D3DFOG_NONE)
        body += "    current.rgb = mix(gl_Fog.color.rgb, current.rgb, clamp(fog, 0.0, 1.0));\n";
    // Since current begins as diffuse, a first stage that reads current gets the vertex colour.
    return declarations +
           "void main()\n{\n    vec4 diffuse = gl_Color;\n    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n"
           "    vec4 texel = vec4(1.0);\n    vec4 result;\n" +
           body + "    gl_FragColor = current;\n}\n";
}

void D3D9TextureStages::EvictLeastRecentlyUsed()
{
    // Each entry of the order list is an iterator into the map, with the least recently used at
    // the back. It must be popped before the erase, which invalidates it. The list must not be
    // empty.
    const Programs::iterator oldest = m_UseOrder.back();
    // A program still in use is deleted by GL once it no longer is.
    if (oldest->second.name != 0)
        glDeleteProgram(oldest->second.name);
    m_UseOrder.pop_back();
    m_Programs.erase(oldest);
}

D3D9TextureStages::Program* D3D9TextureStages::Find(const Key& key)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end())
    {
        // Splicing moves the node without invalidating iterators, so the entry's stored position
        // stays right.
        m_UseOrder.splice(m_UseOrder.begin(), m_UseOrder, found->second.use);
        return found->second.name != 0 ? &found->second : nullptr;
    }

    // Making room before the insertion keeps the cache within kMostPrograms and spares the new
    // entry.
    if (m_Programs.size() >= kMostPrograms)
        EvictLeastRecentlyUsed();
    const Programs::iterator added = m_Programs.emplace(key, Program{}).first;
    m_UseOrder.push_front(added);
    Program& program = added->second;
    // The map entry and its list node point at each other, so a hit can be moved and an eviction
    // erased without a search.
    program.use = m_UseOrder.begin();
    const std::string source = Source(key);
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    const GLuint name = glCreateProgram();
    glAttachShader(name, shader);
    glLinkProgram(name);
    // GL only marks the shader here, because it is still attached; it goes when its program does.
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    // A failed entry stays in the cache without a name, so the same key later returns null instead
    // of compiling again on every draw.
    if (compiled != GL_TRUE || linked != GL_TRUE)
    {
        char log[1024] = {};
        glGetProgramInfoLog(name, sizeof(log), nullptr, log);
        std::fprintf(stderr, "d3d9: texture-stage program failed: %s\n", log);
        glDeleteProgram(name);
        return nullptr;
    }
    program.name = name;
    program.textureFactor = glGetUniformLocation(name, "u_TFactor");
    program.constants = glGetUniformLocation(name, "u_Constant");
    // glUniform1i writes to the program in use, so it is bound first. Sampler units are kept by
    // the program and need setting only once.
    glUseProgram(name);
    for (GLint stage = 0; stage < static_cast<GLint>(D3D9_MAX_TEXTURE_STAGES); ++stage)
    {
        const std::string sampler = "s_Texture" + std::to_string(stage);
        const GLint location = glGetUniformLocation(name, sampler.c_str());
        // The location is -1 for stages whose texture the program does not read.
        if (location >= 0)
            glUniform1i(location, stage);
    }
    return &program;
}

bool D3D9TextureStages::Apply(const StageStates& stages, const D3D9BaseTexture* const* textures,
                              const DWORD* renderStates)
{
    MakeKey(stages, textures, renderStates, m_Key);
    Program* program = m_pLastProgram;
    // An unchanged key skips the map lookup, and a remembered failure is reused the same way.
    if (!m_HasLastKey || m_Key != m_LastKey)
    {
        program = Find(m_Key);
        // Swapping avoids a copy. The old key left in m_Key does no harm, since MakeKey clears it
        // on the next call.
        m_LastKey.swap(m_Key);
        m_pLastProgram = program;
        m_HasLastKey = true;
    }
    if (program == nullptr)
    {
        // No program stays bound, and false tells the caller that these stages were not set up.
        glUseProgram(0);
        return false;
    }
    glUseProgram(program->name);
    // A program that does not use the factor has no location for it, and the conversion is
    // skipped.
    if (program->textureFactor >= 0)
    {
        std::array<float, 4> factor;
        GLStateMap::ColourFloats(renderStates[D3DRS_TEXTUREFACTOR], factor.data());
        // Uniforms persist in each program, so the comparison is with what this program last
        // received. Before the first send there is nothing valid to compare with.
        if (!program->hasSent || factor != program->sentFactor)
            glUniform4fv(program->textureFactor, 1, factor.data());
        program->sentFactor = factor;
    }
    if (program->constants >= 0)
    {
        std::array<std::array<float, 4>, D3D9_MAX_TEXTURE_STAGES> constants;
        for (DWORD stage = 0; stage < D3D9_MAX_TEXTURE_STAGES; ++stage)
            GLStateMap::ColourFloats(stages[stage][D3DTSS_CONSTANT], constants[stage].data());
        if (!program->hasSent || constants != program->sentConstants)
            glUniform4fv(program->constants, D3D9_MAX_TEXTURE_STAGES, constants[0].data());
        program->sentConstants = constants;
    }
    // Set only after both blocks, because each of them relies on it to force its first send.
    program->hasSent = true;
    return true;
}

void D3D9TextureStages::ApplyCoordinates(const StageStates& stages, const D3DMATRIX* transforms,
                                         const UINT* coordinateSizes, UINT units)
{
    bool switched = false;
    for (UINT unit = 0; unit < D3D9_MAX_TEXTURE_STAGES && unit < units; ++unit)
    {
        // The upper half selects how coordinates are generated; the set index in the lower half is
        // masked off.
        const DWORD generation = stages[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u;
        // The size matters only for the row move below. Generated coordinates count as 3, which
        // needs no move, and without a size list a set counts as two floats.
        UINT size = 2;
        if (generation != D3DTSS_TCI_PASSTHRU)
            size = 3;
        else if (coordinateSizes != nullptr)
            size = coordinateSizes[unit];

        D3DMATRIX matrix = {};
        matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
        if ((stages[unit][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE)
        {
            matrix = transforms[unit];
            // Direct3D hands a one-float set over as (u, 1, 0, 0) and a two-float set as (u, v, 1, 0); GL as
            // (s, 0, 0, 1) and (s, t, 0, 1). The row the 1 meets moves to the fourth.
            const int row = size == 1 ? 1 : size == 2 ? 2 : -1;
            // For a two-float set, a translation of 0.25 in u sits at m[2][0] and moves to
            // m[3][0], where GL's fourth coordinate of 1 picks it up. Larger sets keep their
            // matrix as given.
            if (row >= 0)
            {
                for (int column = 0; column < 4; ++column)
                {
                    matrix.m[3][column] = matrix.m[row][column];
                    matrix.m[row][column] = 0.0f;
                }
            }
        }
        UnitCoordinates& applied = m_Units[unit];
        const bool sameGeneration = applied.known && applied.generation == generation;
        // A unit that already holds these values is skipped before any GL call, the unit switch
        // included.
        if (sameGeneration && std::memcmp(&applied.matrix, &matrix, sizeof(matrix)) == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        switched = true;
        if (!sameGeneration)
            ApplyGeneration(generation);
        glMatrixMode(GL_TEXTURE);
        // Direct3D's rows for row vectors lie in memory just as GL's columns for column vectors
        // do, so no transpose is needed.
        glLoadMatrixf(&matrix.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        // Recorded only after the GL calls, so the cache matches what the unit holds.
        applied = {true, generation, matrix};
    }
    if (switched)
        glActiveTexture(GL_TEXTURE0);
}

void D3D9TextureStages::ForgetAppliedCoordinates()
{
    // Clearing the known flags makes the next ApplyCoordinates send each unit it visits again.
    // This is needed once other code has changed texture matrices or coordinate generation, since
    // the comparison cannot see that.
    m_Units = {};
}
