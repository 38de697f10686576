/*
 * Probes the OpenGL driver once through a temporary context and answers Direct3D 9 adapter queries
 * from what it found. Get runs Probe, which reads version, extensions and limits into members and
 * then has ProbeFormats try out the format table; an object whose probe fails is dropped and
 * callers get null. After that the adapter is only read: mode, format and capability queries
 * consult the stored members and m_Formats and make no GL calls, so they need no current context.
 * The list of override modes is the one piece of shared state that can still change, and it has
 * its own lock.
 */
#include "d3d9/D3D9Adapter.h"

#include "d3d9/D3D9Failure.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/GLContext.h"

// Must come before the GL headers: glext.h declares functions such as glGenFramebuffers and
// glGetStringi only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// The sizes the engine can ask for, each offered at 60 Hz in both display formats.
struct ModeSize
{
    UINT width;
    UINT height;
};
// Order matters: GetDesktopMode takes the last entry as the largest, and the index passed to
// EnumMode is a position in this list. A new size belongs before 1600x1200 unless it is to become
// the desktop mode.
const ModeSize kModeSizes[] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                               {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1200}};
constexpr UINT kRefreshRate = 60;

// Guards s_OverrideModes, which OverrideModes may replace while another thread lists modes.
std::mutex s_OverrideLock;
std::vector<D3DDISPLAYMODE> s_OverrideModes;

// Looks only at the format table's flag, not at what the driver accepted. Callers that need a
// usable display format also ask IsRenderTargetFormat. A format the table does not know gives
// false.
bool IsDisplayFormat(D3DFORMAT format)
{
    const D3D9Format* info = D3D9Format::Find(format);
    return info != nullptr && info->Is(D3D9Format::Display);
}

// Turns an enumeration value that counts from one into its capability bit: D3DTOP_DISABLE (1)
// gives 0x1, D3DTOP_MODULATE (4) gives 1 << 3 = 0x8. The argument must lie in 1 to 32, because 0
// would wrap to an undefined shift.
DWORD Bit(uint32_t oneBased)
{
    return 1u << (oneBased - 1);
}

// The stage operations GL's combine environment (with its dot-product and interpolation modes) can express.
// Bump-environment mapping, the premultiplied and the modulate-then-add forms have no counterpart.
DWORD CombinerTextureOps()
{
    const D3DTEXTUREOP ops[] = {D3DTOP_DISABLE,
                                D3DTOP_SELECTARG1,
                                D3DTOP_SELECTARG2,
                                D3DTOP_MODULATE,
                                D3DTOP_MODULATE2X,
                                D3DTOP_MODULATE4X,
                                D3DTOP_ADD,
                                D3DTOP_ADDSIGNED,
                                D3DTOP_ADDSIGNED2X,
                                D3DTOP_SUBTRACT,
                                D3DTOP_BLENDDIFFUSEALPHA,
                                D3DTOP_BLENDTEXTUREALPHA,
                                D3DTOP_BLENDFACTORALPHA,
                                D3DTOP_BLENDCURRENTALPHA,
                                D3DTOP_DOTPRODUCT3,
                                D3DTOP_LERP};
    DWORD caps = 0;
    for (D3DTEXTUREOP op : ops)
        caps |= Bit(op);
    return caps;
}

// GL leaves the output untouched when it rejects a name, so the zero set here is what a failed
// query returns.
GLint GetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Cuts the text to fit and always terminates it: with a capacity of 32, a text of 40 characters
// keeps its first 31. The capacity must be at least 1, or the subtraction wraps round.
void CopyText(char* target, size_t capacity, const std::string& text)
{
    const size_t length = std::min(capacity - 1, text.size());
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}
} // namespace

// Safe to call from several threads: call_once makes latecomers wait until the first probe has
// finished. A failed probe is not repeated, but its reason is noted again on every call. The
// returned pointer stays owned by the static here, so callers must not delete it.
const D3D9Adapter* D3D9Adapter::Get()
{
    static std::once_flag once;
    static std::unique_ptr<D3D9Adapter> adapter;
    // The probe runs once: every later ask is told why it failed.
    static std::string failure;
    std::call_once(once,
                   []
                   {
                       // The object is published only after Probe succeeds, so nobody sees a
                       // half-filled adapter. If the probe throws instead of returning false,
                       // call_once leaves the flag unset and the next call probes again.
                       auto probed = std::make_unique<D3D9Adapter>();
                       if (probed->Probe(failure))
                           adapter = std::move(probed);
                   });
    if (adapter == nullptr)
        D3D9NoteFailure(failure, GLContext::DisplayName());
    return adapter.get();
}

// Needs a current context. Probe uses the text only for its two version failures, which is why the
// ending about 3.0 is fixed; a call on a newer context would get the same ending.
std::string D3D9Adapter::DescribeContext()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (version == nullptr)
        return "a context that names no OpenGL version";
    return std::string("OpenGL ") + version + (renderer != nullptr ? std::string(" (") + renderer + ")" : "") +
           ", older than 3.0";
}

// Fills the members in an order that counts: context, version check, extensions, limits, formats.
// The context is local to this call, so whatever the later queries need has to be copied into
// members here. On failure the members may be partly set and Get discards the object.
bool D3D9Adapter::Probe(std::string& failure)
{
    GLContext context;
    if (!context.Create())
    {
        failure = GLContext::DescribeFailure();
        return false;
    }
    if (!context.MakeCurrent())
    {
        failure = "the context could not be made current";
        return false;
    }

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (version == nullptr)
    {
        failure = DescribeContext();
        return false;
    }
    // Copied because the strings belong to GL; the renderer and vendor may be null and become
    // empty, while a null version has already ended the probe.
    m_Version = version;
    m_Renderer = renderer != nullptr ? renderer : "";
    m_Vendor = vendor != nullptr ? vendor : "";
    // Reads the leading number, so "4.5 (Compatibility Profile) Mesa 22.3.6" gives 4 and 5. Text
    // that does not start with a number leaves both at 0 and fails the check for 3.0 below.
    std::sscanf(version, "%u.%u", &m_GLMajor, &m_GLMinor);
    // The driver's own version follows the profile, as in "4.5 (Compatibility Profile) Mesa 22.3.6".
    const char* driver = std::strrchr(version, ' ');
    // In the example the last space is followed by "22.3.6", which gives 22 and 3; the third
    // number is dropped. Without a space, or with a last word that is not a number, both stay 0.
    if (driver != nullptr)
        std::sscanf(driver + 1, "%u.%u", &m_DriverMajor, &m_DriverMinor);
    if (m_GLMajor < 3)
    {
        failure = DescribeContext();
        return false;
    }

    // Extensions are read one by one through glGetStringi, which exists from GL 3.0 on; this is
    // why the version check has to come first.
    std::set<std::string> extensions;
    const GLint extensionCount = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint i = 0; i < extensionCount; ++i)
        extensions.insert(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))));
    const auto has = [&](const char* name) { return extensions.count(name) != 0; };
    // True from 4.4 upwards: 4.3 fails on the minor number, 4.4 passes, and a major number above 4
    // passes whatever its minor. Features that became core in 4.4 are accepted on this alone,
    // without their extension.
    const bool gl44 = [&](UINT major, UINT minor)
    { return m_GLMajor > major || (m_GLMajor == major && m_GLMinor >= minor); }(4, 4);
    m_HasFogDistance = has("GL_NV_fog_distance");
    m_HasMirrorClamp = gl44 || has("GL_ARB_texture_mirror_clamp_to_edge");

    m_MaxTextureSize = static_cast<UINT>(GetInteger(GL_MAX_TEXTURE_SIZE));
    m_Max3DTextureSize = static_cast<UINT>(GetInteger(GL_MAX_3D_TEXTURE_SIZE));
    m_MaxRenderbufferSize = static_cast<UINT>(GetInteger(GL_MAX_RENDERBUFFER_SIZE));
    m_MaxLights = static_cast<UINT>(GetInteger(GL_MAX_LIGHTS));
    m_MaxTextureUnits = static_cast<UINT>(GetInteger(GL_MAX_TEXTURE_UNITS));
    m_MaxClipPlanes = static_cast<UINT>(GetInteger(GL_MAX_CLIP_PLANES));
    m_MaxDrawBuffers = static_cast<UINT>(GetInteger(GL_MAX_DRAW_BUFFERS));
    m_MaxSamples = static_cast<UINT>(GetInteger(GL_MAX_SAMPLES));
    // GL counts single components while Direct3D counts four-component constants, so 4096
    // components become 1024 vectors. GetCaps limits the figure further.
    m_MaxVertexUniformVectors = static_cast<UINT>(GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS) / 4);
    // The query exists only from GL 4.4; older contexts keep the member's default of 2048.
    if (gl44)
        m_MaxAttribStride = static_cast<UINT>(GetInteger(GL_MAX_VERTEX_ATTRIB_STRIDE));
    // Without either extension m_MaxAnisotropy stays 1, and HasAnisotropy, which asks for more
    // than 1, reports false.
    if (has("GL_EXT_texture_filter_anisotropic") || has("GL_ARB_texture_filter_anisotropic"))
    {
        GLfloat anisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        m_MaxAnisotropy = static_cast<UINT>(anisotropy);
    }
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    // The range comes back as smallest then largest, and only the largest is reported.
    m_MaxPointSize = pointSizes[1];

    const bool s3tc = has("GL_EXT_texture_compression_s3tc");
    ProbeFormats();
    // Without the extension, compressed formats are withdrawn even if the trial upload in
    // ProbeFormats went through. This has to follow ProbeFormats, which fills m_Formats. Find is
    // used unchecked because the entries were taken from the same format table.
    if (!s3tc)
    {
        for (FormatSupport& support : m_Formats)
        {
            if (D3D9Format::Find(support.format)->Is(D3D9Format::Compressed))
                support.texture = false;
        }
    }
    GLContext::ClearErrors();
    return true;
}

// Each format is tried for real: a small texture, a colour attachment, a depth attachment. Whatever the driver
// refuses is reported unsupported.
void D3D9Adapter::ProbeFormats()
{
    // An error left over from the limit queries would otherwise be blamed on the first format
    // tried.
    GLContext::ClearErrors();
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A colour buffer of known format to accompany each depth buffer under test, since a
    // framebuffer with no colour image can be judged incomplete for that reason alone. It has the
    // same 4x4 size as the depth buffers.
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);

    uint32_t count = 0;
    const D3D9Format* formats = D3D9Format::Table(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const D3D9Format& format = formats[i];
        // Everything starts as unsupported and is only raised by a successful trial. One entry is
        // stored per table format, so a refused format is still found by FindSupport, with its
        // flags false.
        FormatSupport support = {format.format, false, false, false};

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A 4x4 image is exactly one compressed block, so format.bytes serves as the whole upload
        // size. GL checks that size against the format and raises an error on a mismatch.
        if (format.Is(D3D9Format::Compressed))
        {
            std::vector<uint8_t> block(format.bytes, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, 4, 4, 0, static_cast<GLsizei>(block.size()),
                                   block.data());
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internalFormat), 4, 4, 0, format.pixelFormat,
                         format.pixelType, nullptr);
        }
        // Reading the error also resets it, so the result is kept for both the texture and the
        // render target decision.
        const bool created = glGetError() == GL_NO_ERROR;
        support.texture = created && format.Is(D3D9Format::Texture);

        if (created && format.Is(D3D9Format::RenderTarget))
        {
            // Creating a texture does not prove that it can be drawn to, so the driver is asked
            // with the texture attached. It is detached again before deletion to leave the
            // framebuffer empty for the next trial.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            support.renderTarget = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);

        // Depth is tried with a renderbuffer, separately from the texture trial above, so a format
        // may be usable as a depth buffer even where its texture was refused.
        if (format.Is(D3D9Format::Depth))
        {
            GLuint depth = 0;
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, format.internalFormat, 4, 4);
            if (glGetError() == GL_NO_ERROR)
            {
                // A combined format must fill both depth and stencil; attaching it as depth only
                // would not test the stencil part.
                const GLenum attachment =
                    format.Is(D3D9Format::Stencil) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
                support.depth = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &depth);
        }
        // Keeps a failure of this format from being counted against the next one.
        GLContext::ClearErrors();
        m_Formats.push_back(support);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

// Null means the format is not in the table at all; a known but refused format returns an entry
// with false flags. The pointer leads into m_Formats, which does not change once the probe is
// over.
const D3D9Adapter::FormatSupport* D3D9Adapter::FindSupport(D3DFORMAT format) const
{
    for (const FormatSupport& support : m_Formats)
    {
        if (support.format == format)
            return &support;
    }
    return nullptr;
}

bool D3D9Adapter::IsRenderTargetFormat(D3DFORMAT format) const
{
    const FormatSupport* support = FindSupport(format);
    return support != nullptr && support->renderTarget;
}

bool D3D9Adapter::IsDepthFormat(D3DFORMAT format) const
{
    const FormatSupport* support = FindSupport(format);
    return support != nullptr && support->depth;
}

// Replaces the whole list for the process. The modes are not checked here; Modes filters them by
// format when they are asked for.
void D3D9Adapter::OverrideModes(const std::vector<D3DDISPLAYMODE>& modes)
{
    std::lock_guard<std::mutex> lock(s_OverrideLock);
    s_OverrideModes = modes;
}

// Builds a fresh list on each call, shared by GetModeCount and EnumMode so that both follow the
// same rules. The list is empty unless the format is a display format that the driver could render
// to.
std::vector<D3DDISPLAYMODE> D3D9Adapter::Modes(D3DFORMAT format) const
{
    std::vector<D3DDISPLAYMODE> modes;
    if (!IsDisplayFormat(format) || !IsRenderTargetFormat(format))
        return modes;
    std::lock_guard<std::mutex> lock(s_OverrideLock);
    // A non-empty override replaces the built-in sizes completely: if none of its modes has the
    // requested format, the result is empty and does not fall back to kModeSizes.
    if (!s_OverrideModes.empty())
    {
        for (const D3DDISPLAYMODE& mode : s_OverrideModes)
        {
            if (mode.Format == format)
                modes.push_back(mode);
        }
        return modes;
    }
    for (const ModeSize& size : kModeSizes)
        modes.push_back({size.width, size.height, kRefreshRate, format});
    return modes;
}

UINT D3D9Adapter::GetModeCount(D3DFORMAT format) const
{
    return static_cast<UINT>(Modes(format).size());
}

// With the built-in sizes, modes 0 to 7 are valid and 8 is refused. The list is rebuilt here, so
// an index obtained before a call to OverrideModes may mean another mode afterwards. On failure
// *pMode is left alone.
HRESULT D3D9Adapter::EnumMode(D3DFORMAT format, UINT mode, D3DDISPLAYMODE* pMode) const
{
    const std::vector<D3DDISPLAYMODE> modes = Modes(format);
    if (pMode == nullptr || mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *pMode = modes[mode];
    return D3D_OK;
}

// Gives 1600x1200 at 60 Hz from the built-in table; override modes have no influence on it.
D3DDISPLAYMODE D3D9Adapter::GetDesktopMode() const
{
    const ModeSize& largest = kModeSizes[sizeof(kModeSizes) / sizeof(kModeSizes[0]) - 1];
    return {largest.width, largest.height, kRefreshRate, D3DFMT_X8R8G8B8};
}

// The first check of the device queries below. It separates device types that exist but are not
// offered from values that are no device type at all.
HRESULT D3D9Adapter::CheckDevType(D3DDEVTYPE type)
{
    if (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF)
        return D3D_OK;
    if (type == D3DDEVTYPE_SW || type == D3DDEVTYPE_NULLREF)
        return D3DERR_NOTAVAILABLE;
    return D3DERR_INVALIDCALL;
}

HRESULT D3D9Adapter::CheckDeviceType(D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                     BOOL windowed) const
{
    if (HRESULT result = CheckDevType(type); result != D3D_OK)
        return result;
    if (!IsDisplayFormat(adapterFormat) || !IsRenderTargetFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // An unknown format stands for the current display format, which makes sense only in a window;
    // full screen must name one.
    if (backBufferFormat == D3DFMT_UNKNOWN)
        return windowed ? D3D_OK : D3DERR_INVALIDCALL;
    const D3D9Format* info = D3D9Format::Find(backBufferFormat);
    if (info == nullptr || !info->Is(D3D9Format::BackBuffer) || !IsRenderTargetFormat(backBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // A full-screen back buffer is scanned out as it is: it must have the display's layout.
    if (!windowed)
    {
        // Alpha may be added because both layouts hold 32 bits with the colours in the same place:
        // an X8R8G8B8 display accepts an A8R8G8B8 back buffer, but a R5G6B5 display does not. In a
        // window this comparison is skipped.
        const bool sameLayout = backBufferFormat == adapterFormat ||
                                (adapterFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
        if (!sameLayout)
            return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT D3D9Adapter::CheckDeviceFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resource,
                                       D3DFORMAT format) const
{
    if (HRESULT result = CheckDevType(type); result != D3D_OK)
        return result;
    if (!IsDisplayFormat(adapterFormat))
        return D3DERR_INVALIDCALL;
    // Buffers are settled before the format lookup, because their formats describe data and not
    // pixels. The usage flags are not looked at for them.
    if (resource == D3DRTYPE_VERTEXBUFFER || resource == D3DRTYPE_INDEXBUFFER)
    {
        const bool data = format == D3DFMT_VERTEXDATA || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
        return data ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    const FormatSupport* support = FindSupport(format);
    if (support == nullptr)
        return D3DERR_NOTAVAILABLE;
    const D3D9Format* info = D3D9Format::Find(format);
    const bool wantsTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    const bool wantsDepth = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;

    bool supported = false;
    switch (resource)
    {
    // If both usage bits are set, depth wins. A plain surface needs only one of the two uses,
    // while a plain texture must really be able to be sampled.
    case D3DRTYPE_SURFACE:
        if (wantsDepth)
            supported = support->depth;
        else if (wantsTarget)
            supported = support->renderTarget;
        else
            supported = support->texture || support->renderTarget;
        break;
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        // Depth is granted for two-dimensional textures only, not for cube maps.
        if (wantsDepth)
            supported = support->depth && resource == D3DRTYPE_TEXTURE;
        else if (wantsTarget)
            supported = support->renderTarget;
        else
            supported = support->texture;
        break;
    case D3DRTYPE_VOLUMETEXTURE:
        // GL keeps block compression to two-dimensional layouts.
        supported = !wantsTarget && !wantsDepth && support->texture && !info->Is(D3D9Format::Compressed);
        break;
    default:
        supported = false;
        break;
    }
    if (!supported)
        return D3DERR_NOTAVAILABLE;
    // This is a success code: the texture can be created but gets no generated mip levels. The
    // render target flag decides, so a compressed format that can be sampled but not drawn to ends
    // here.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) != 0 && !support->renderTarget)
        return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

HRESULT D3D9Adapter::CheckMultiSample(D3DDEVTYPE type, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                      DWORD* pQualityLevels) const
{
    if (HRESULT result = CheckDevType(type); result != D3D_OK)
        return result;
    if (samples > D3DMULTISAMPLE_16_SAMPLES)
        return D3DERR_INVALIDCALL;
    // Set to zero first so that the refusals below report no quality levels; the two earlier
    // returns leave the caller's value as it was.
    if (pQualityLevels != nullptr)
        *pQualityLevels = 0;
    const bool surface = IsRenderTargetFormat(format) || IsDepthFormat(format);
    if (!surface)
        return D3DERR_NOTAVAILABLE;
    // The non-maskable type has the enumeration value 1, which is not a sample count, so it is
    // checked as the smallest real multisampling, 2. The other types equal their count: with a
    // limit of 8, the 8 sample type passes and the 16 sample type does not. No multisampling
    // passes whatever the limit.
    const UINT count = samples == D3DMULTISAMPLE_NONMASKABLE ? 2 : static_cast<UINT>(samples);
    if (samples != D3DMULTISAMPLE_NONE && count > m_MaxSamples)
        return D3DERR_NOTAVAILABLE;
    if (pQualityLevels != nullptr)
        *pQualityLevels = 1;
    return D3D_OK;
}

HRESULT D3D9Adapter::CheckDepthStencilMatch(D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                            D3DFORMAT depthStencilFormat) const
{
    if (HRESULT result = CheckDevType(type); result != D3D_OK)
        return result;
    if (!IsDisplayFormat(adapterFormat))
        return D3DERR_INVALIDCALL;
    // Framebuffer objects combine any colour-renderable format with any depth format.
    if (!IsRenderTargetFormat(renderTargetFormat) || !IsDepthFormat(depthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Mixes fixed answers with limits from the probe. The record is cleared first, so a field not set
// below reads as zero; for an unsupported device type the caller's record is not touched.
HRESULT D3D9Adapter::GetCaps(D3DDEVTYPE type, D3DCAPS9& caps) const
{
    if (HRESULT result = CheckDevType(type); result != D3D_OK)
        return result;
    caps = {};
    caps.DeviceType = type;
    caps.AdapterOrdinal = 0;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANMANAGERESOURCE;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                   D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                   D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                   D3DDEVCAPS_HWRASTERIZATION;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_BLENDOP |
                             D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_SEPARATEALPHABLEND |
                             D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZFOG |
                      D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_MULTISAMPLE_TOGGLE;
    // Range-based fog measures the distance from the eye instead of depth, which the fixed GL fog
    // does only through this extension.
    if (m_HasFogDistance)
        caps.RasterCaps |= D3DPRASTERCAPS_FOGRANGE;
    if (HasAnisotropy())
        caps.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
    caps.ZCmpCaps = D3DPCMPCAPS_ALL;
    caps.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    // Every blend factor exists in GL; the saturated source alpha only as a source factor.
    caps.SrcBlendCaps = 0x3FFF;
    // Clearing the bit 0x400 leaves 0x3BFF.
    caps.DestBlendCaps = 0x3FFF & ~D3DPBLENDCAPS_SRCALPHASAT;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    // The power-of-two and square-only flags are restrictions, so leaving them out tells the
    // caller that textures of other sizes are accepted.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                    D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    if (HasAnisotropy())
        filters |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureFilterCaps = filters;
    caps.CubeTextureFilterCaps = filters;
    caps.VolumeTextureFilterCaps = filters;
    // StretchRect copies between single surfaces, so there are no mip filters to offer, and
    // anisotropic filtering is left out too.
    caps.StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.VertexTextureFilterCaps = filters;
    DWORD addressing = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                       D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    if (m_HasMirrorClamp)
        addressing |= D3DPTADDRESSCAPS_MIRRORONCE;
    caps.TextureAddressCaps = addressing;
    caps.VolumeTextureAddressCaps = addressing;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                    D3DLINECAPS_FOG | D3DLINECAPS_ANTIALIAS;
    caps.MaxTextureWidth = m_MaxTextureSize;
    caps.MaxTextureHeight = m_MaxTextureSize;
    caps.MaxVolumeExtent = m_Max3DTextureSize;
    // GL repeats coordinates without a bound; Direct3D's record wants a number.
    caps.MaxTextureRepeat = 32768;
    caps.MaxTextureAspectRatio = m_MaxTextureSize;
    caps.MaxAnisotropy = m_MaxAnisotropy;
    caps.MaxVertexW = 1.0e10f;
    caps.GuardBandLeft = -32768.0f;
    caps.GuardBandTop = -32768.0f;
    caps.GuardBandRight = 32767.0f;
    caps.GuardBandBottom = 32767.0f;
    caps.StencilCaps = D3DSTENCILCAPS_ALLOPS | D3DSTENCILCAPS_TWOSIDED;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = CombinerTextureOps();
    // The smaller of the driver's units and the layer's own stage limit, so callers cannot be
    // promised more stages than either side has.
    caps.MaxTextureBlendStages = std::min<UINT>(m_MaxTextureUnits, D3D9_MAX_TEXTURE_STAGES);
    caps.MaxSimultaneousTextures = caps.MaxTextureBlendStages;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                                D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = m_MaxLights;
    caps.MaxUserClipPlanes = std::min<UINT>(m_MaxClipPlanes, 6);
    caps.MaxPointSize = m_MaxPointSize;
    caps.MaxPrimitiveCount = 0x7FFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = m_MaxAttribStride;
    // Effects are GLSL here; a GL of 3.3 or later runs what the third shader model could express.
    const bool modelThree = m_GLMajor > 3 || (m_GLMajor == 3 && m_GLMinor >= 3);
    caps.VertexShaderVersion = modelThree ? D3DVS_VERSION(3, 0) : D3DVS_VERSION(2, 0);
    caps.PixelShaderVersion = modelThree ? D3DPS_VERSION(3, 0) : D3DPS_VERSION(2, 0);
    // A driver with 1024 vectors is reported as 256, while one with fewer than 256 reports its
    // real number.
    caps.MaxVertexShaderConst = std::min<UINT>(m_MaxVertexUniformVectors, 256);
    caps.PixelShader1xMaxValue = 65504.0f;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    caps.MasterAdapterOrdinal = 0;
    caps.AdapterOrdinalInGroup = 0;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = std::min<UINT>(m_MaxDrawBuffers, 4);
    return D3D_OK;
}

void D3D9Adapter::GetIdentifier(D3DADAPTER_IDENTIFIER9& identifier) const
{
    identifier = {};
    // The driver text carries the GL version the device runs on; the version number holds it too (product and
    // version: GL major and minor; sub-version and build: the driver's own major and minor).
    CopyText(identifier.Driver, sizeof(identifier.Driver), m_Version);
    CopyText(identifier.Description, sizeof(identifier.Description), m_Renderer);
    CopyText(identifier.DeviceName, sizeof(identifier.DeviceName), "\\\\.\\DISPLAY1");
    // Each half packs two 16-bit numbers: GL 4.5 gives 0x00040005 and driver 22.3 gives
    // 0x00160003. The mask keeps a large minor number from running into the major one.
    identifier.DriverVersion.u.HighPart = static_cast<int32_t>((m_GLMajor << 16) | (m_GLMinor & 0xFFFF));
    identifier.DriverVersion.u.LowPart = (m_DriverMajor << 16) | (m_DriverMinor & 0xFFFF);
}
