/*
 * Turns Direct3D 9 render and sampler states, kept as plain arrays of DWORDs indexed by state
 * number, into calls on the current GL context. Each render state belongs to a group of states
 * that share GL calls. One table gives every state its default and its group, and changing one
 * state sends its whole group again from the array. Nothing here remembers what was last sent, so
 * the caller's array is the only record and must hold the new value before a state is applied.
 * InitContext sets the conventions, such as which winding is the front, that the cull and stencil
 * mappings rely on. Texture stage states only get a validity check and defaults here, with no GL
 * call.
 */
#include "d3d9/GLStateMap.h"

// Has to come before the GL headers, which declare the functions newer than the oldest GL, such as
// glClipControl and glSamplerParameteri, only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <bit>

#ifndef GL_FOG_DISTANCE_MODE_NV
// Names from the NV fog distance extension, for GL headers that lack them. ApplyFog uses them only
// when the target says range fog is available.
#define GL_FOG_DISTANCE_MODE_NV 0x855A
#define GL_EYE_RADIAL_NV 0x855B
#define GL_EYE_PLANE_ABSOLUTE_NV 0x855C
#endif

namespace
{
// States that feed the same GL calls share a group. The order only decides the sequence in which
// ApplyAllRenderStates sends them. The last name must stay last, or kGroupCount has to follow,
// since the count is taken from it. States in kStoredOnly are valid and keep their value in the
// array, but ApplyGroup makes no GL call for them.
enum Group
{
    kStoredOnly,
    kDepth,
    kDepthBias,
    kAlphaTest,
    kBlend,
    kFill,
    kShade,
    kCull,
    kDither,
    kFog,
    kStencil,
    kColourWrite,
    kLighting,
    kAmbient,
    kColourMaterial,
    kNormalize,
    kLocalViewer,
    kSpecular,
    kScissor,
    kMultisample,
    kLineSmooth,
    kClipPlanes,
    kPointSize,
    kSrgbWrite,
};
constexpr int kGroupCount = kSrgbWrite + 1;

// One row of the table below. The value is the raw DWORD as Direct3D passes it, so a float state
// holds the bits of the float and not its rounded number.
struct Default
{
    D3DRENDERSTATETYPE state;
    DWORD value;
    Group group;
};

constexpr DWORD kOne = 0x3F800000;       // 1.0f
constexpr DWORD kSixtyFour = 0x42800000; // 64.0f

// Every render state the device knows, with Direct3D's value after creation and after a reset.
constexpr Default kDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE, kDepth},
    {D3DRS_FILLMODE, D3DFILL_SOLID, kFill},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, kShade},
    {D3DRS_ZWRITEENABLE, TRUE, kDepth},
    {D3DRS_ALPHATESTENABLE, FALSE, kAlphaTest},
    {D3DRS_LASTPIXEL, TRUE, kStoredOnly},
    {D3DRS_SRCBLEND, D3DBLEND_ONE, kBlend},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, kBlend},
    {D3DRS_CULLMODE, D3DCULL_CCW, kCull},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, kDepth},
    {D3DRS_ALPHAREF, 0, kAlphaTest},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, kAlphaTest},
    {D3DRS_DITHERENABLE, FALSE, kDither},
    {D3DRS_ALPHABLENDENABLE, FALSE, kBlend},
    {D3DRS_FOGENABLE, FALSE, kFog},
    {D3DRS_SPECULARENABLE, FALSE, kSpecular},
    {D3DRS_FOGCOLOR, 0, kFog},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE, kFog},
    {D3DRS_FOGSTART, 0, kFog},
    {D3DRS_FOGEND, kOne, kFog},
    {D3DRS_FOGDENSITY, kOne, kFog},
    {D3DRS_RANGEFOGENABLE, FALSE, kFog},
    {D3DRS_STENCILENABLE, FALSE, kStencil},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, kStencil},
    {D3DRS_STENCILREF, 0, kStencil},
    {D3DRS_STENCILMASK, 0xFFFFFFFF, kStencil},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF, kStencil},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, kStoredOnly},
    {D3DRS_WRAP0, 0, kStoredOnly},
    {D3DRS_WRAP1, 0, kStoredOnly},
    {D3DRS_WRAP2, 0, kStoredOnly},
    {D3DRS_WRAP3, 0, kStoredOnly},
    {D3DRS_WRAP4, 0, kStoredOnly},
    {D3DRS_WRAP5, 0, kStoredOnly},
    {D3DRS_WRAP6, 0, kStoredOnly},
    {D3DRS_WRAP7, 0, kStoredOnly},
    {D3DRS_CLIPPING, TRUE, kStoredOnly},
    {D3DRS_LIGHTING, TRUE, kLighting},
    {D3DRS_AMBIENT, 0, kAmbient},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE, kFog},
    {D3DRS_COLORVERTEX, TRUE, kColourMaterial},
    {D3DRS_LOCALVIEWER, TRUE, kLocalViewer},
    {D3DRS_NORMALIZENORMALS, FALSE, kNormalize},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, kColourMaterial},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, kColourMaterial},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, kColourMaterial},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL, kColourMaterial},
    {D3DRS_VERTEXBLEND, 0, kStoredOnly},
    {D3DRS_CLIPPLANEENABLE, 0, kClipPlanes},
    {D3DRS_POINTSIZE, kOne, kPointSize},
    {D3DRS_POINTSIZE_MIN, kOne, kStoredOnly},
    {D3DRS_POINTSPRITEENABLE, FALSE, kStoredOnly},
    {D3DRS_POINTSCALEENABLE, FALSE, kStoredOnly},
    {D3DRS_POINTSCALE_A, kOne, kStoredOnly},
    {D3DRS_POINTSCALE_B, 0, kStoredOnly},
    {D3DRS_POINTSCALE_C, 0, kStoredOnly},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE, kMultisample},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF, kStoredOnly},
    {D3DRS_PATCHEDGESTYLE, 0, kStoredOnly},
    {D3DRS_DEBUGMONITORTOKEN, 0, kStoredOnly},
    {D3DRS_POINTSIZE_MAX, kSixtyFour, kStoredOnly},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE, kStoredOnly},
    {D3DRS_COLORWRITEENABLE, 0xF, kColourWrite},
    {D3DRS_TWEENFACTOR, 0, kStoredOnly},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD, kBlend},
    {D3DRS_POSITIONDEGREE, 3, kStoredOnly},
    {D3DRS_NORMALDEGREE, 1, kStoredOnly},
    {D3DRS_SCISSORTESTENABLE, FALSE, kScissor},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0, kDepthBias},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE, kLineSmooth},
    {D3DRS_MINTESSELLATIONLEVEL, kOne, kStoredOnly},
    {D3DRS_MAXTESSELLATIONLEVEL, kOne, kStoredOnly},
    {D3DRS_ADAPTIVETESS_X, 0, kStoredOnly},
    {D3DRS_ADAPTIVETESS_Y, 0, kStoredOnly},
    {D3DRS_ADAPTIVETESS_Z, kOne, kStoredOnly},
    {D3DRS_ADAPTIVETESS_W, 0, kStoredOnly},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE, kStoredOnly},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE, kStencil},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP, kStencil},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS, kStencil},
    {D3DRS_COLORWRITEENABLE1, 0xF, kColourWrite},
    {D3DRS_COLORWRITEENABLE2, 0xF, kColourWrite},
    {D3DRS_COLORWRITEENABLE3, 0xF, kColourWrite},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF, kBlend},
    {D3DRS_SRGBWRITEENABLE, FALSE, kSrgbWrite},
    {D3DRS_DEPTHBIAS, 0, kDepthBias},
    {D3DRS_WRAP8, 0, kStoredOnly},
    {D3DRS_WRAP9, 0, kStoredOnly},
    {D3DRS_WRAP10, 0, kStoredOnly},
    {D3DRS_WRAP11, 0, kStoredOnly},
    {D3DRS_WRAP12, 0, kStoredOnly},
    {D3DRS_WRAP13, 0, kStoredOnly},
    {D3DRS_WRAP14, 0, kStoredOnly},
    {D3DRS_WRAP15, 0, kStoredOnly},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE, kBlend},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE, kBlend},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO, kBlend},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD, kBlend},
};

// The group of every render state by its number, so that a state set on the drawing path is found without a search.
constexpr int8_t kNoGroup = -1;
// Built at compile time from kDefaults, so the two cannot drift apart: a state added to the table
// is valid and has its group at once. A state number outside the array would stop the compilation.
// The group numbers are small enough for an int8_t, which leaves -1 free to mean that no such
// state exists.
constexpr std::array<int8_t, D3D9_RENDERSTATE_LIMIT> kGroupOf = []
{
    std::array<int8_t, D3D9_RENDERSTATE_LIMIT> groups{};
    groups.fill(kNoGroup);
    for (const Default& entry : kDefaults)
        groups[entry.state] = static_cast<int8_t>(entry.group);
    return groups;
}();

// The bounds check comes first because the number may be anything a caller passes. A number past
// the limit and a gap within it both answer kNoGroup.
int GroupOf(DWORD state)
{
    return state < D3D9_RENDERSTATE_LIMIT ? kGroupOf[state] : kNoGroup;
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Both APIs list the eight comparisons in the same order, from never to always, so an offset is
// enough: D3DCMP_LESSEQUAL is 4, which gives GL_NEVER + 3, and that is GL_LEQUAL. Values outside
// the range, zero included, would land on unrelated enums, so they compare as always.
GLenum CompareFunc(DWORD func)
{
    if (func < D3DCMP_NEVER || func > D3DCMP_ALWAYS)
        return GL_ALWAYS;
    return GL_NEVER + (func - D3DCMP_NEVER);
}

// The names cross over: Direct3D's INCRSAT and DECRSAT stop at the ends of the range, which GL
// calls plain GL_INCR and GL_DECR, while Direct3D's INCR and DECR wrap around. Keep and unknown
// values both leave the stencil as it is.
GLenum StencilOp(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Maps one factor on its own. The two "both" factors have no single GL counterpart and are handled
// by BlendPair when they are the source; here they would fall to GL_ONE like any unknown value.
// The blend factor cases read the constant colour that ApplyBlend sets with glBlendColor.
GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// Subtract is source minus destination in both APIs, and the reverse form is destination minus
// source. Unknown values add.
GLenum BlendEquation(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The two "both" factors set source and destination at once; they override the destination factor.
void BlendPair(DWORD source, DWORD destination, GLenum& glSource, GLenum& glDestination)
{
    if (source == D3DBLEND_BOTHSRCALPHA)
    {
        glSource = GL_SRC_ALPHA;
        glDestination = GL_ONE_MINUS_SRC_ALPHA;
    }
    else if (source == D3DBLEND_BOTHINVSRCALPHA)
    {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDestination = GL_SRC_ALPHA;
    }
    else
    {
        glSource = BlendFactor(source);
        glDestination = BlendFactor(destination);
    }
}

// Sends the whole blend state even while blending is off.
void ApplyBlend(const DWORD* rs)
{
    Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
    BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], source, destination);
    // Alpha starts as a copy of the colour factors and equation, and only the separate-alpha
    // switch replaces it. With SRCALPHA and INVSRCALPHA set and the switch off, alpha blends with
    // those same two factors, whatever the alpha states hold.
    GLenum alphaSource = source;
    GLenum alphaDestination = destination;
    GLenum equation = BlendEquation(rs[D3DRS_BLENDOP]);
    GLenum alphaEquation = equation;
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE)
    {
        BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], alphaSource, alphaDestination);
        alphaEquation = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
    }
    glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
    glBlendEquationSeparate(equation, alphaEquation);
    GLfloat factor[4];
    GLStateMap::ColourFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

// Sends both faces each time, because GL keeps separate front and back stencil state and a change
// of the two-sided switch has to reach the back.
void ApplyStencil(const DWORD* rs)
{
    Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != FALSE);
    const GLint reference = static_cast<GLint>(rs[D3DRS_STENCILREF]);
    const GLuint mask = rs[D3DRS_STENCILMASK];
    // Clockwise faces are the front faces; the counter-clockwise set applies to the back only in two-sided mode.
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != FALSE;
    // These are state numbers, not values: they pick which entries of rs the back face reads, in
    // the order function, fail, depth fail, pass. With two-sided mode off they name the front's
    // own states, so both faces behave alike and the winding of a triangle makes no difference.
    const D3DRENDERSTATETYPE back[4] = {
        twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC, twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL,
        twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL, twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS};
    glStencilFuncSeparate(GL_FRONT, CompareFunc(rs[D3DRS_STENCILFUNC]), reference, mask);
    glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                        StencilOp(rs[D3DRS_STENCILPASS]));
    // Direct3D has one reference and one mask for both faces, so the back shares them with the
    // front.
    glStencilFuncSeparate(GL_BACK, CompareFunc(rs[back[0]]), reference, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(rs[back[1]]), StencilOp(rs[back[2]]), StencilOp(rs[back[3]]));
    // The non-separate call sets the write mask of front and back together, which fits the single
    // Direct3D state.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void ApplyFog(const DWORD* rs, const GLStateTarget& target)
{
    // Table (pixel) fog wins over vertex fog when both are set.
    const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    // Fog needs both the switch and a mode. With the switch on but both modes at none it stays
    // off, and the linear mode chosen below then has no effect.
    const bool on = rs[D3DRS_FOGENABLE] != FALSE && mode != D3DFOG_NONE;
    Enable(GL_FOG, on);
    const GLint glMode = mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR;
    glFogi(GL_FOG_MODE, glMode);
    // Start, end and density arrive as float bits in a DWORD. Passing the DWORD itself would turn
    // 1.0f into 1065353216.
    glFogf(GL_FOG_START, GLStateMap::BitsFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, GLStateMap::BitsFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, GLStateMap::BitsFloat(rs[D3DRS_FOGDENSITY]));
    GLfloat colour[4];
    GLStateMap::ColourFloats(rs[D3DRS_FOGCOLOR], colour);
    glFogfv(GL_FOG_COLOR, colour);
    // The distance mode is an extension enum, and a driver without the extension would answer it
    // with a GL error, so it is sent only when the target allows it. Radial measures the true
    // distance from the eye, the other mode only the depth along the view axis.
    if (target.rangeFog)
        glFogi(GL_FOG_DISTANCE_MODE_NV,
               rs[D3DRS_RANGEFOGENABLE] != FALSE ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV);
}

// GL takes the vertex colour for one material colour at a time; the diffuse and ambient pair maps to its combined
// mode. Only the first vertex colour can feed it.
void ApplyColourMaterial(const DWORD* rs)
{
    if (rs[D3DRS_COLORVERTEX] == FALSE)
    {
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    // With the default states diffuse comes from the first vertex colour and ambient from the
    // material, so the mode is GL_DIFFUSE. Emission and specular are considered only when neither
    // diffuse nor ambient uses the vertex colour.
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum mode = 0;
    if (diffuse && ambient)
        mode = GL_AMBIENT_AND_DIFFUSE;
    else if (diffuse)
        mode = GL_DIFFUSE;
    else if (ambient)
        mode = GL_AMBIENT;
    else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
        mode = GL_EMISSION;
    else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
        mode = GL_SPECULAR;
    // Zero is none of the modes chosen above, so it marks that no material colour takes the first
    // vertex colour.
    if (mode == 0)
    {
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    // The mode is set before the enable: once enabled, GL copies the current colour into the
    // tracked material colour at once, and with an older mode still set it would overwrite the
    // wrong one.
    glColorMaterial(GL_FRONT_AND_BACK, mode);
    glEnable(GL_COLOR_MATERIAL);
}

void ApplyColourWrite(const DWORD* rs)
{
    // The state for the first target is numbered apart from the other three, so the numbers are
    // listed rather than counted up from the first.
    const D3DRENDERSTATETYPE states[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                          D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i)
    {
        const DWORD mask = rs[states[i]];
        // Sets the mask of draw buffer i alone. A mask of 0x7 writes red, green and blue and
        // leaves the target's alpha untouched; the default 0xF writes all four.
        glColorMaski(i, (mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                     (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
}

// Sends every GL setting of one group from the full state array. It works on groups because many
// GL calls take several Direct3D states at once: the stencil function, for example, needs
// comparison, reference and mask together. A new group needs a case here as well as its enum
// entry.
void ApplyGroup(Group group, const DWORD* rs, const GLStateTarget& target)
{
    switch (group)
    {
    case kStoredOnly:
        break;
    case kDepth:
        // Any value but D3DZB_FALSE turns the test on, so a w-buffer request gets ordinary depth
        // testing. While the test is off GL writes no depth either, whatever the mask says.
        Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
        glDepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE ? GL_TRUE : GL_FALSE);
        glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
        break;
    case kDepthBias:
    {
        const float bias = GLStateMap::BitsFloat(rs[D3DRS_DEPTHBIAS]);
        const float slope = GLStateMap::BitsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
        const bool on = bias != 0.0f || slope != 0.0f;
        // GL has one offset switch for each polygon mode. All three follow the bias, so that it
        // also holds when the fill mode draws polygons as lines or points.
        Enable(GL_POLYGON_OFFSET_FILL, on);
        Enable(GL_POLYGON_OFFSET_LINE, on);
        Enable(GL_POLYGON_OFFSET_POINT, on);
        // Direct3D's bias is a plain depth value, while GL multiplies its units by the smallest
        // depth step. Scaling by the number of steps cancels that: a bias of 0.001 on a 16-bit
        // buffer becomes 0.001 * 65536, about 65.5 units. The cap at 24 keeps deeper formats at
        // 2^24 steps and the shift within range.
        const float steps = static_cast<float>(1u << std::min<uint32_t>(target.depthBits, 24));
        glPolygonOffset(slope, bias * steps);
        break;
    }
    case kAlphaTest:
        Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != FALSE);
        // Only the low byte of the reference counts, scaled to GL's 0 to 1: 128 becomes about
        // 0.502.
        glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        break;
    case kBlend:
        ApplyBlend(rs);
        break;
    case kFill:
    {
        const DWORD fill = rs[D3DRS_FILLMODE];
        // Point and wireframe are matched by name; any other value fills.
        glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                         : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                     : GL_FILL);
        break;
    }
    case kShade:
        glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case kCull:
    {
        const DWORD cull = rs[D3DRS_CULLMODE];
        Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
        // Direct3D names the winding to drop, GL the face. Clockwise is the front face, as
        // InitContext sets it, so dropping clockwise means dropping the front. With culling off
        // the face chosen here has no effect.
        glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
        break;
    }
    case kDither:
        Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != FALSE);
        break;
    case kFog:
        ApplyFog(rs, target);
        break;
    case kStencil:
        ApplyStencil(rs);
        break;
    case kColourWrite:
        ApplyColourWrite(rs);
        break;
    case kLighting:
        Enable(GL_LIGHTING, rs[D3DRS_LIGHTING] != FALSE);
        break;
    case kAmbient:
    {
        GLfloat ambient[4];
        GLStateMap::ColourFloats(rs[D3DRS_AMBIENT], ambient);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        break;
    }
    case kColourMaterial:
        ApplyColourMaterial(rs);
        break;
    case kNormalize:
        Enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != FALSE);
        break;
    case kLocalViewer:
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] != FALSE ? GL_TRUE : GL_FALSE);
        break;
    case kSpecular:
    {
        const bool on = rs[D3DRS_SPECULARENABLE] != FALSE;
        // Separate specular keeps the lit highlight out of the primary colour, so that it is added
        // after texturing instead of being multiplied by the texture. GL_COLOR_SUM does the same
        // addition for vertices drawn without lighting.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, on ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        Enable(GL_COLOR_SUM, on);
        break;
    }
    case kScissor:
        Enable(GL_SCISSOR_TEST, rs[D3DRS_SCISSORTESTENABLE] != FALSE);
        break;
    case kMultisample:
        Enable(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE);
        break;
    case kLineSmooth:
        Enable(GL_LINE_SMOOTH, rs[D3DRS_ANTIALIASEDLINEENABLE] != FALSE);
        break;
    case kClipPlanes:
        // Bit i of the mask switches plane i, so 0x5 enables planes 0 and 2. Planes whose bit is
        // clear are disabled explicitly, which also clears what an earlier mask left on.
        for (GLenum i = 0; i < 6; ++i)
            Enable(GL_CLIP_PLANE0 + i, (rs[D3DRS_CLIPPLANEENABLE] & (1u << i)) != 0);
        break;
    case kPointSize:
        // GL rejects a size of zero or less with an error and keeps the old size, so the size is
        // held at a small positive minimum.
        glPointSize(std::max(GLStateMap::BitsFloat(rs[D3DRS_POINTSIZE]), 1.0f / 64.0f));
        break;
    case kSrgbWrite:
        Enable(GL_FRAMEBUFFER_SRGB, rs[D3DRS_SRGBWRITEENABLE] != FALSE);
        break;
    }
}

// The valid numbers have gaps between them, so each unbroken run is tested by its ends and
// D3DTSS_CONSTANT, which stands alone, by itself.
bool IsValidTextureStageState(DWORD type)
{
    return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
           (type >= D3DTSS_BUMPENVLSCALE && type <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
           (type >= D3DTSS_COLORARG0 && type <= D3DTSS_RESULTARG) || type == D3DTSS_CONSTANT;
}

// Wrap and unknown values both repeat.
GLint AddressMode(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}
} // namespace

// Sets what no render state covers. It acts on the current context, and the cull and stencil
// groups give wrong faces on a context that has not been through it. The zero-to-one depth range
// is Direct3D's; GL's own default runs from -1 to 1.
void GLStateMap::InitContext()
{
    // Colour buffers keep Direct3D's row order, first row on top, so that a texture drawn into is sampled the way
    // a loaded one is; only presenting to a window turns the rows over. Facing is unchanged by the origin.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // GL's default front is counter-clockwise. kCull and ApplyStencil both count on clockwise
    // being the front.
    glFrontFace(GL_CW);
    // Flat shading takes its colour from the first vertex of a primitive in Direct3D, but from the
    // last by GL's default.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are packed without padding. At GL's default alignment of 4, a row of 15 bytes would be
    // taken as 16 and each later row would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

bool GLStateMap::IsRenderState(DWORD state)
{
    return GroupOf(state) != kNoGroup;
}

// The array must have room for D3D9_RENDERSTATE_LIMIT entries. It is cleared first, so numbers
// that belong to no state read as zero.
void GLStateMap::DefaultRenderStates(DWORD* states, bool depthBuffer)
{
    std::fill(states, states + D3D9_RENDERSTATE_LIMIT, 0u);
    for (const Default& entry : kDefaults)
        states[entry.state] = entry.value;
    // Must follow the loop, which has just written the table's D3DZB_TRUE. Depth testing starts on
    // only for a device that has a depth buffer.
    states[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
}

// The new value must already be in the array, since the whole group is read from there; the state
// number only finds the group. An unknown number does nothing.
void GLStateMap::ApplyRenderState(D3DRENDERSTATETYPE state, const DWORD* states, const GLStateTarget& target)
{
    const int group = GroupOf(state);
    if (group != kNoGroup)
        ApplyGroup(static_cast<Group>(group), states, target);
}

// Goes through the groups, not the states, so that each group is sent once however many states it
// has. A context that still carries settings from earlier use gets every mapped render state set
// this way.
void GLStateMap::ApplyAllRenderStates(const DWORD* states, const GLStateTarget& target)
{
    for (int group = 0; group < kGroupCount; ++group)
        ApplyGroup(static_cast<Group>(group), states, target);
}

bool GLStateMap::IsTextureStageState(DWORD type)
{
    return IsValidTextureStageState(type);
}

// The array must have room for D3D9_TEXTURESTAGESTATE_LIMIT entries; those not named below stay
// zero.
void GLStateMap::DefaultTextureStageStates(DWORD stage, DWORD* states)
{
    std::fill(states, states + D3D9_TEXTURESTAGESTATE_LIMIT, 0u);
    // Only stage 0 starts active: it multiplies the texture colour with the incoming colour and
    // takes alpha from the texture alone. Later stages start disabled.
    states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set with its own number, so stage 2 uses set 2.
    states[D3DTSS_TEXCOORDINDEX] = stage;
    states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
}

// Sampler state numbers run without gaps from the first to the last, so one range test is enough.
bool GLStateMap::IsSamplerState(DWORD type)
{
    return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET;
}

// The entries not set below stay zero, among them the border colour, the level bias and the most
// detailed level allowed.
void GLStateMap::DefaultSamplerStates(DWORD* states)
{
    std::fill(states, states + D3D9_SAMPLERSTATE_LIMIT, 0u);
    states[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    states[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    states[D3DSAMP_MAXANISOTROPY] = 1;
}

// Writes into a GL sampler object, not into a texture, so one texture can be sampled in different
// ways. Every setting is sent on each call, apart from anisotropy when the driver offers none.
void GLStateMap::ApplySamplerStates(uint32_t samplerObject, const DWORD* states, uint32_t maxAnisotropy)
{
    const GLuint sampler = samplerObject;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(states[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(states[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(states[D3DSAMP_ADDRESSW]));
    GLfloat border[4];
    GLStateMap::ColourFloats(states[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);

    const DWORD minFilter = states[D3DSAMP_MINFILTER];
    const DWORD magFilter = states[D3DSAMP_MAGFILTER];
    // Anything but point and none counts as linear, including anisotropic, which GL expresses as
    // linear filtering plus a separate anisotropy limit.
    const bool minLinear = minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_NONE;
    // GL joins the minifying and mipmap filters in one enum. Without a mipmap filter the plain
    // form stays and only the base level is sampled; linear minifying with a point mipmap filter
    // gives GL_LINEAR_MIPMAP_NEAREST.
    GLint glMin = minLinear ? GL_LINEAR : GL_NEAREST;
    if (states[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        glMin = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (states[D3DSAMP_MIPFILTER] != D3DTEXF_NONE)
        glMin = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const bool magLinear = magFilter != D3DTEXF_POINT && magFilter != D3DTEXF_NONE;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glMin);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // A limit of 1 or less skips the parameter, which comes from an extension, and also keeps the
    // clamp's upper bound above its lower one.
    if (maxAnisotropy > 1)
    {
        const bool anisotropic = minFilter == D3DTEXF_ANISOTROPIC || magFilter == D3DTEXF_ANISOTROPIC;
        // A request for 16 on a driver limited to 8 gives 8, and zero becomes 1, as GL refuses
        // values below 1. When neither filter is anisotropic, 1.0 is sent to undo what an earlier
        // call left in the sampler object.
        const DWORD wanted = std::clamp<DWORD>(states[D3DSAMP_MAXANISOTROPY], 1, maxAnisotropy);
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropic ? static_cast<GLfloat>(wanted) : 1.0f);
    }
    // The bias is stored as float bits, so 0xBF800000 means -1.0, one level sharper.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(states[D3DSAMP_MIPMAPLODBIAS]));
    // The largest level allowed is the most detailed one that may be sampled.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<GLfloat>(states[D3DSAMP_MAXMIPLEVEL]));
}

// Copies the bits unchanged, so 1.0f becomes 0x3F800000; this is how Direct3D carries floats in
// DWORD states. BitsFloat is the exact reverse.
DWORD GLStateMap::FloatBits(float value)
{
    return std::bit_cast<DWORD>(value);
}

float GLStateMap::BitsFloat(DWORD bits)
{
    return std::bit_cast<float>(bits);
}

// D3DCOLOR holds alpha in its top byte, then red, green and blue, while GL wants red first and
// alpha last. 0x80FF0000 becomes 1, 0, 0 and about 0.502. The output needs room for four floats.
void GLStateMap::ColourFloats(D3DCOLOR colour, float* rgba)
{
    rgba[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
}
