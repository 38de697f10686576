/*
 * Reads the text form of a Direct3D 9 effect into a Description: structures, parameters, shaders
 * whose bodies stay raw text, and techniques whose passes assign device states. Parse drives a
 * Reader in two steps that must run in this order: Expand splices include files into one text and
 * notes where the lines came from, then ParseAll walks that text with one token of lookahead. The
 * parsing methods share the read position, the peeked token and the error string; they return
 * false on failure, and the first failure ends the run. Names are resolved against what was
 * already read, so structures, textures and shaders must stand before their first use.
 */
#include "d3d9/D3DX9EffectSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace D3DX9EffectSource
{
namespace
{
// The text given to Parse has depth 0, so files may nest sixteen levels below it; a file that
// includes itself stops here instead of recursing without end. The error message in Expand spells
// the number out, so change both together.
constexpr int kMaxIncludeDepth = 16;

// Numbers of the source are doubles; what they become is clamped to the target's range.
float ToFloat(double value)
{
    // NaN is the one value that differs from itself. std::clamp has no order for it, so it is
    // taken out first.
    if (!(value == value))
        return 0.0f;
    // A double outside the float range has no defined conversion to float, so the clamp comes
    // before the cast: 1e300 becomes the largest finite float.
    return static_cast<float>(std::clamp(value, -3.4028234663852886e38, 3.4028234663852886e38));
}

// Makes the DWORD for a state that is not a float. The accepted span joins the signed and unsigned
// 32-bit ranges, so both -1 and 4294967295 give 0xFFFFFFFF; a fraction is cut off, so 2.9 gives 2.
DWORD ToStateValue(double value)
{
    if (!(value == value))
        return 0;
    const double clamped = std::clamp(value, -2147483648.0, 4294967295.0);
    // Casting a negative double straight to an unsigned type is undefined, so it passes through
    // int32_t, whose conversion to DWORD wraps modulo 2^32.
    return clamped < 0 ? static_cast<DWORD>(static_cast<int32_t>(clamped)) : static_cast<DWORD>(clamped);
}

bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // std::tolower is defined for unsigned char values and EOF alone, hence the casts: a char
    // above 127 may be negative.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// How the value of a state is written: which names it takes.
enum class Domain
{
    Number,
    // The device takes such a state as a DWORD holding the bits of a float, so ParseAssignment
    // copies the bits of a number and does not convert it to an integer.
    Float,
    Bool,
    Cull,
    Fill,
    Shade,
    Compare,
    Blend,
    BlendOp,
    StencilOp,
    Fog,
    Address,
    Filter,
    TextureOp,
    TextureArg,
    TransformFlags,
};

struct NamedValue
{
    const char* name;
    DWORD value;
};

// The state number alone does not tell which table it is from: D3DSAMP_ADDRESSU and D3DTSS_COLOROP
// are both 1. ParseAssignment therefore records a Target next to it.
struct StateName
{
    const char* name;
    DWORD state;
    Domain domain;
};

// States of the whole device, written without an index. A new entry needs the domain that fits how
// Direct3D reads the value: Number stores 1 as 0x00000001, Float stores it as 0x3F800000. Keep the
// names different from those in the sampler and stage tables, because ParseAssignment searches
// this table first and the first hit wins.
const StateName kRenderStates[] = {
    {"ZEnable", D3DRS_ZENABLE, Domain::Bool},
    {"FillMode", D3DRS_FILLMODE, Domain::Fill},
    {"ShadeMode", D3DRS_SHADEMODE, Domain::Shade},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, Domain::Bool},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, Domain::Bool},
    {"LastPixel", D3DRS_LASTPIXEL, Domain::Bool},
    {"SrcBlend", D3DRS_SRCBLEND, Domain::Blend},
    {"DestBlend", D3DRS_DESTBLEND, Domain::Blend},
    {"CullMode", D3DRS_CULLMODE, Domain::Cull},
    {"ZFunc", D3DRS_ZFUNC, Domain::Compare},
    {"AlphaRef", D3DRS_ALPHAREF, Domain::Number},
    {"AlphaFunc", D3DRS_ALPHAFUNC, Domain::Compare},
    {"DitherEnable", D3DRS_DITHERENABLE, Domain::Bool},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, Domain::Bool},
    {"FogEnable", D3DRS_FOGENABLE, Domain::Bool},
    {"SpecularEnable", D3DRS_SPECULARENABLE, Domain::Bool},
    {"FogColor", D3DRS_FOGCOLOR, Domain::Number},
    {"FogTableMode", D3DRS_FOGTABLEMODE, Domain::Fog},
    {"FogStart", D3DRS_FOGSTART, Domain::Float},
    {"FogEnd", D3DRS_FOGEND, Domain::Float},
    {"FogDensity", D3DRS_FOGDENSITY, Domain::Float},
    {"RangeFogEnable", D3DRS_RANGEFOGENABLE, Domain::Bool},
    {"StencilEnable", D3DRS_STENCILENABLE, Domain::Bool},
    {"StencilFail", D3DRS_STENCILFAIL, Domain::StencilOp},
    {"StencilZFail", D3DRS_STENCILZFAIL, Domain::StencilOp},
    {"StencilPass", D3DRS_STENCILPASS, Domain::StencilOp},
    {"StencilFunc", D3DRS_STENCILFUNC, Domain::Compare},
    {"StencilRef", D3DRS_STENCILREF, Domain::Number},
    {"StencilMask", D3DRS_STENCILMASK, Domain::Number},
    {"StencilWriteMask", D3DRS_STENCILWRITEMASK, Domain::Number},
    {"TextureFactor", D3DRS_TEXTUREFACTOR, Domain::Number},
    {"Wrap0", D3DRS_WRAP0, Domain::Number},
    {"Wrap1", D3DRS_WRAP1, Domain::Number},
    {"Clipping", D3DRS_CLIPPING, Domain::Bool},
    {"Lighting", D3DRS_LIGHTING, Domain::Bool},
    {"Ambient", D3DRS_AMBIENT, Domain::Number},
    {"FogVertexMode", D3DRS_FOGVERTEXMODE, Domain::Fog},
    {"ColorVertex", D3DRS_COLORVERTEX, Domain::Bool},
    {"LocalViewer", D3DRS_LOCALVIEWER, Domain::Bool},
    {"NormalizeNormals", D3DRS_NORMALIZENORMALS, Domain::Bool},
    {"ClipPlaneEnable", D3DRS_CLIPPLANEENABLE, Domain::Number},
    {"PointSize", D3DRS_POINTSIZE, Domain::Float},
    {"MultiSampleAntialias", D3DRS_MULTISAMPLEANTIALIAS, Domain::Bool},
    {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, Domain::Number},
    {"BlendOp", D3DRS_BLENDOP, Domain::BlendOp},
    {"ScissorTestEnable", D3DRS_SCISSORTESTENABLE, Domain::Bool},
    {"SlopeScaleDepthBias", D3DRS_SLOPESCALEDEPTHBIAS, Domain::Float},
    {"AntialiasedLineEnable", D3DRS_ANTIALIASEDLINEENABLE, Domain::Bool},
    {"TwoSidedStencilMode", D3DRS_TWOSIDEDSTENCILMODE, Domain::Bool},
    {"BlendFactor", D3DRS_BLENDFACTOR, Domain::Number},
    {"DepthBias", D3DRS_DEPTHBIAS, Domain::Float},
    {"SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, Domain::Bool},
    {"SrcBlendAlpha", D3DRS_SRCBLENDALPHA, Domain::Blend},
    {"DestBlendAlpha", D3DRS_DESTBLENDALPHA, Domain::Blend},
    {"BlendOpAlpha", D3DRS_BLENDOPALPHA, Domain::BlendOp},
};

// These take an index in the source, as in MinFilter[1]; without one they apply to sampler 0.
const StateName kSamplerStates[] = {
    {"AddressU", D3DSAMP_ADDRESSU, Domain::Address},         {"AddressV", D3DSAMP_ADDRESSV, Domain::Address},
    {"AddressW", D3DSAMP_ADDRESSW, Domain::Address},         {"BorderColor", D3DSAMP_BORDERCOLOR, Domain::Number},
    {"MagFilter", D3DSAMP_MAGFILTER, Domain::Filter},        {"MinFilter", D3DSAMP_MINFILTER, Domain::Filter},
    {"MipFilter", D3DSAMP_MIPFILTER, Domain::Filter},        {"MaxAnisotropy", D3DSAMP_MAXANISOTROPY, Domain::Number},
    {"MipMapLodBias", D3DSAMP_MIPMAPLODBIAS, Domain::Float}, {"MaxMipLevel", D3DSAMP_MAXMIPLEVEL, Domain::Number},
};

const StateName kStageStates[] = {
    {"ColorOp", D3DTSS_COLOROP, Domain::TextureOp},
    {"ColorArg0", D3DTSS_COLORARG0, Domain::TextureArg},
    {"ColorArg1", D3DTSS_COLORARG1, Domain::TextureArg},
    {"ColorArg2", D3DTSS_COLORARG2, Domain::TextureArg},
    {"AlphaOp", D3DTSS_ALPHAOP, Domain::TextureOp},
    {"AlphaArg0", D3DTSS_ALPHAARG0, Domain::TextureArg},
    {"AlphaArg1", D3DTSS_ALPHAARG1, Domain::TextureArg},
    {"AlphaArg2", D3DTSS_ALPHAARG2, Domain::TextureArg},
    {"ResultArg", D3DTSS_RESULTARG, Domain::TextureArg},
    {"TexCoordIndex", D3DTSS_TEXCOORDINDEX, Domain::Number},
    {"TextureTransformFlags", D3DTSS_TEXTURETRANSFORMFLAGS, Domain::TransformFlags},
};

const NamedValue kBoolValues[] = {{"true", 1}, {"false", 0}};
const NamedValue kCullValues[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
const NamedValue kFillValues[] = {{"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}};
const NamedValue kShadeValues[] = {{"Flat", D3DSHADE_FLAT}, {"Gouraud", D3DSHADE_GOURAUD}};
const NamedValue kCompareValues[] = {{"Never", D3DCMP_NEVER},
                                     {"Less", D3DCMP_LESS},
                                     {"Equal", D3DCMP_EQUAL},
                                     {"LessEqual", D3DCMP_LESSEQUAL},
                                     {"Greater", D3DCMP_GREATER},
                                     {"NotEqual", D3DCMP_NOTEQUAL},
                                     {"GreaterEqual", D3DCMP_GREATEREQUAL},
                                     {"Always", D3DCMP_ALWAYS}};
const NamedValue kBlendValues[] = {{"Zero", D3DBLEND_ZERO},
                                   {"One", D3DBLEND_ONE},
                                   {"SrcColor", D3DBLEND_SRCCOLOR},
                                   {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
                                   {"SrcAlpha", D3DBLEND_SRCALPHA},
                                   {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
                                   {"DestAlpha", D3DBLEND_DESTALPHA},
                                   {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
                                   {"DestColor", D3DBLEND_DESTCOLOR},
                                   {"InvDestColor", D3DBLEND_INVDESTCOLOR},
                                   {"SrcAlphaSat", D3DBLEND_SRCALPHASAT},
                                   {"BlendFactor", D3DBLEND_BLENDFACTOR},
                                   {"InvBlendFactor", D3DBLEND_INVBLENDFACTOR}};
const NamedValue kBlendOpValues[] = {{"Add", D3DBLENDOP_ADD},
                                     {"Subtract", D3DBLENDOP_SUBTRACT},
                                     {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
                                     {"Min", D3DBLENDOP_MIN},
                                     {"Max", D3DBLENDOP_MAX}};
const NamedValue kStencilOpValues[] = {{"Keep", D3DSTENCILOP_KEEP},       {"Zero", D3DSTENCILOP_ZERO},
                                       {"Replace", D3DSTENCILOP_REPLACE}, {"IncrSat", D3DSTENCILOP_INCRSAT},
                                       {"DecrSat", D3DSTENCILOP_DECRSAT}, {"Invert", D3DSTENCILOP_INVERT},
                                       {"Incr", D3DSTENCILOP_INCR},       {"Decr", D3DSTENCILOP_DECR}};
const NamedValue kFogValues[] = {
    {"None", D3DFOG_NONE}, {"Exp", D3DFOG_EXP}, {"Exp2", D3DFOG_EXP2}, {"Linear", D3DFOG_LINEAR}};
const NamedValue kAddressValues[] = {{"Wrap", D3DTADDRESS_WRAP},
                                     {"Mirror", D3DTADDRESS_MIRROR},
                                     {"Clamp", D3DTADDRESS_CLAMP},
                                     {"Border", D3DTADDRESS_BORDER},
                                     {"MirrorOnce", D3DTADDRESS_MIRRORONCE}};
const NamedValue kFilterValues[] = {
    {"None", D3DTEXF_NONE}, {"Point", D3DTEXF_POINT}, {"Linear", D3DTEXF_LINEAR}, {"Anisotropic", D3DTEXF_ANISOTROPIC}};
const NamedValue kTextureOpValues[] = {{"Disable", D3DTOP_DISABLE},
                                       {"SelectArg1", D3DTOP_SELECTARG1},
                                       {"SelectArg2", D3DTOP_SELECTARG2},
                                       {"Modulate", D3DTOP_MODULATE},
                                       {"Modulate2x", D3DTOP_MODULATE2X},
                                       {"Modulate4x", D3DTOP_MODULATE4X},
                                       {"Add", D3DTOP_ADD},
                                       {"AddSigned", D3DTOP_ADDSIGNED},
                                       {"AddSigned2x", D3DTOP_ADDSIGNED2X},
                                       {"Subtract", D3DTOP_SUBTRACT},
                                       {"AddSmooth", D3DTOP_ADDSMOOTH},
                                       {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
                                       {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
                                       {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
                                       {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA},
                                       {"DotProduct3", D3DTOP_DOTPRODUCT3},
                                       {"MultiplyAdd", D3DTOP_MULTIPLYADD},
                                       {"Lerp", D3DTOP_LERP}};
// Covers the plain arguments. A modifier such as D3DTA_COMPLEMENT has no word here and has to be
// written into a number: texture, 2, with complement, 16, is 18.
const NamedValue kTextureArgValues[] = {
    {"Diffuse", D3DTA_DIFFUSE},   {"Current", D3DTA_CURRENT}, {"Texture", D3DTA_TEXTURE},  {"TFactor", D3DTA_TFACTOR},
    {"Specular", D3DTA_SPECULAR}, {"Temp", D3DTA_TEMP},       {"Constant", D3DTA_CONSTANT}};
const NamedValue kTransformFlagValues[] = {{"Disable", D3DTTFF_DISABLE},
                                           {"Count1", D3DTTFF_COUNT1},
                                           {"Count2", D3DTTFF_COUNT2},
                                           {"Count3", D3DTTFF_COUNT3},
                                           {"Count4", D3DTTFF_COUNT4}};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// maintain. The result points into the constant table and stays valid; null means that the name is
// not in it.
template <size_t N> const NamedValue* FindValue(const std::string& name, const NamedValue (&table)[N])
{
    for (const NamedValue& v : table)
        if (EqualNoCase(name, v.name))
            return &v;
    return nullptr;
}

// Each kind of value has its own table because one word can mean different numbers: Zero is 1 as a
// blend factor but 2 as a stencil operation, and Linear is 3 for fog but 2 for a filter.
const NamedValue* FindInDomain(const std::string& name, Domain domain)
{
    switch (domain)
    {
    case Domain::Bool:
        return FindValue(name, kBoolValues);
    case Domain::Cull:
        return FindValue(name, kCullValues);
    case Domain::Fill:
        return FindValue(name, kFillValues);
    case Domain::Shade:
        return FindValue(name, kShadeValues);
    case Domain::Compare:
        return FindValue(name, kCompareValues);
    case Domain::Blend:
        return FindValue(name, kBlendValues);
    case Domain::BlendOp:
        return FindValue(name, kBlendOpValues);
    case Domain::StencilOp:
        return FindValue(name, kStencilOpValues);
    case Domain::Fog:
        return FindValue(name, kFogValues);
    case Domain::Address:
        return FindValue(name, kAddressValues);
    case Domain::Filter:
        return FindValue(name, kFilterValues);
    case Domain::TextureOp:
        return FindValue(name, kTextureOpValues);
    case Domain::TextureArg:
        return FindValue(name, kTextureArgValues);
    case Domain::TransformFlags:
        return FindValue(name, kTransformFlagValues);
    case Domain::Number:
    case Domain::Float:
        return FindValue(name, kBoolValues);
    }
    // The switch has no default label, so a compiler can warn when a new Domain is added without a
    // case.
    return nullptr;
}

struct Token
{
    enum Kind
    {
        // Marks the real end when text is empty. A bad number or an unclosed string also gets this
        // kind, but with text set, so that the parsing methods refuse it and ParseAll can tell the
        // two apart.
        End,
        Name,
        Number,
        String,
        Symbol,
    };
    Kind kind = End;
    std::string text;
    // A double holds every 32-bit hex value exactly, so a colour such as 0xFF336699 loses nothing
    // on the way to a state.
    double number = 0.0;
    // False when a decimal literal has a point, an exponent or an f suffix: 2 is an integer, 2.0
    // and 2f are not. Array counts and state indices insist on it.
    bool isInteger = false;
    // Offset in the expanded text; Fail turns it into a file and a line.
    size_t position = 0;
};

// Where each line of the expanded text came from.
struct LineOrigin
{
    size_t file = 0;
    int line = 0;
};

// Holds one parse from expansion to result. Expand must finish before the first token is read,
// since the lexer works on m_Text and Fail on the line tables. A Reader serves one text, as
// neither the position nor the tables are reset.
class Reader
{
public:
    Reader(ID3DXInclude* include, std::string& error) : m_pInclude(include), m_Error(error) {}

    bool Expand(const char* text, size_t size, const std::string& file, int depth);
    bool ParseAll(Description& description);

private:
    // Lexing over the expanded text.
    Token Next();
    // The reference is to m_Peek, which the next lookahead overwrites, so copy the token to keep
    // it.
    const Token& Peek();
    bool Expect(const char* symbol);
    bool ExpectName(std::string& name, const char* what);
    bool IsSymbol(const Token& t, const char* symbol) const { return t.kind == Token::Symbol && t.text == symbol; }
    // Returns false in every case, so that callers can report and leave in one statement.
    bool Fail(size_t position, const std::string& what);
    void SkipSpace();
    // The brace-balanced text after an opening brace already read, up to its closing brace.
    bool RawBlock(std::string& body);

    bool ParseType(const std::string& name, Type& type, size_t position);
    bool ParseAnnotations(std::vector<Annotation>& annotations);
    bool ParseStructure(Description& d);
    bool ParseParameter(Description& d, const Token& typeToken);
    bool ParseShader(Description& d, bool isVertex);
    bool ParseTechnique(Description& d);
    bool ParseAssignment(const Description& d, Pass& pass);
    bool ParseSignedNumber(double& value, bool& isInteger);
    bool ParseSemanticName(const std::string& text, D3DXSEMANTIC& semantic) const;

    // Borrowed from the caller of Parse; it may be null as long as the text has no include.
    ID3DXInclude* m_pInclude;
    std::string& m_Error;
    std::string m_Text;
    // Offset in m_Text at which each line begins, ascending because Expand only appends. Entry i
    // belongs to entry i of m_Origins, so both must grow together.
    std::vector<size_t> m_LineStarts;
    std::vector<LineOrigin> m_Origins;
    std::vector<std::string> m_Files;
    // The next character to read. With a token peeked it already lies past that token, so an error
    // reported at this position points behind the lookahead.
    size_t m_Position = 0;
    bool m_HasPeek = false;
    Token m_Peek;
};

// Appends the text to m_Text line by line; an include line is replaced by the lines of its file,
// which a recursive call adds at the same spot. A file included twice is spliced in twice. The
// text needs no terminating zero, as size bounds the scan.
bool Reader::Expand(const char* text, size_t size, const std::string& file, int depth)
{
    m_Files.push_back(file);
    const size_t fileIndex = m_Files.size() - 1;
    // One allocation for the text and the line tables of a typical effect.
    m_Text.reserve(m_Text.size() + size + 1);
    // Assumes about 16 characters a line plus a few spare entries, so 1600 characters reserve room
    // for 108 lines. A wrong guess costs memory or another allocation and nothing else.
    m_LineStarts.reserve(m_LineStarts.size() + size / 16 + 8);
    m_Origins.reserve(m_Origins.size() + size / 16 + 8);
    size_t start = 0;
    int lineNumber = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const std::string_view line(text + start, end - start);
        // Include lines are counted too, which keeps the numbers equal to those in the source
        // file.
        ++lineNumber;
        start = end + 1;
        size_t first = line.find_first_not_of(" \t\r");
        // Blanks may stand before the directive. A line commented out with // begins with a slash
        // and so does not match.
        if (first != std::string_view::npos && line.compare(first, 8, "#include") == 0)
        {
            // The name has to be in double quotes. Whatever follows the closing quote is dropped
            // together with the line.
            const size_t open = line.find('"', first + 8);
            const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
            if (close == std::string_view::npos)
            {
                // Written directly and not through Fail: this line is not in the tables yet, so
                // Fail would name an earlier one.
                m_Error = file + "(" + std::to_string(lineNumber) + "): #include needs a quoted file name";
                return false;
            }
            const std::string name(line.substr(open + 1, close - open - 1));
            if (depth >= kMaxIncludeDepth)
            {
                m_Error = file + "(" + std::to_string(lineNumber) + "): includes nest deeper than 16";
                return false;
            }
            LPCVOID data = nullptr;
            UINT bytes = 0;
            // Open needs a terminated string, which is why name is a copy and not a view. The
            // parent data is passed as null, so the include handler is not told which file asked.
            if (m_pInclude == nullptr || FAILED(m_pInclude->Open(D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes)))
            {
                m_Error = file + "(" + std::to_string(lineNumber) + "): cannot open include file \"" + name + "\"";
                return false;
            }
            // Close comes before the result is looked at, so the data is released on failure as
            // well. It can be released this early because the recursive call has copied the lines
            // into m_Text.
            const bool expanded = Expand(static_cast<const char*>(data), bytes, name, depth + 1);
            m_pInclude->Close(data);
            if (!expanded)
                return false;
            continue;
        }
        // Must be taken before the line is appended, while the size is still the offset of its
        // first character.
        m_LineStarts.push_back(m_Text.size());
        m_Origins.push_back({fileIndex, lineNumber});
        m_Text += line;
        // Added even where the file did not end in a newline, so the last line of an include
        // cannot run into the next line of its parent, and a // comment on it ends in time.
        m_Text += '\n';
    }
    return true;
}

// Finds the last line that starts at or before the position: with lines starting at 0, 10 and 25,
// position 12 gives the second, and a position at the end of the text gives the last. The linear
// walk runs at most once a parse, since a failure ends it.
bool Reader::Fail(size_t position, const std::string& what)
{
    size_t index = 0;
    while (index + 1 < m_LineStarts.size() && m_LineStarts[index + 1] <= position)
        ++index;
    const LineOrigin origin = index < m_Origins.size() ? m_Origins[index] : LineOrigin{0, 0};
    const std::string& file = origin.file < m_Files.size() ? m_Files[origin.file] : "effect";
    m_Error = file + "(" + std::to_string(origin.line) + "): " + what;
    return false;
}

void Reader::SkipSpace()
{
    const size_t n = m_Text.size();
    while (m_Position < n)
    {
        const char c = m_Text[m_Position];
        if (std::isspace(static_cast<unsigned char>(c)))
            ++m_Position;
        else if (c == '/' && m_Position + 1 < n && m_Text[m_Position + 1] == '/')
            while (m_Position < n && m_Text[m_Position] != '\n')
                ++m_Position;
        else if (c == '/' && m_Position + 1 < n && m_Text[m_Position + 1] == '*')
        {
            const size_t close = m_Text.find("*/", m_Position + 2);
            m_Position = close == std::string::npos ? n : close + 2;
        }
        else
            break;
    }
}

// Hands out the peeked token if there is one, otherwise reads a fresh one. A sign is not part of a
// number: -1 arrives as the symbol - and the number 1, which ParseSignedNumber joins.
Token Reader::Next()
{
    if (m_HasPeek)
    {
        m_HasPeek = false;
        return m_Peek;
    }
    SkipSpace();
    Token t;
    t.position = m_Position;
    const size_t n = m_Text.size();
    if (m_Position >= n)
        return t;
    const char c = m_Text[m_Position];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
    {
        size_t end = m_Position;
        // Digits and underscores continue a name, so vs_2_0 or TEXCOORD3 arrives as one token.
        while (end < n && (std::isalnum(static_cast<unsigned char>(m_Text[end])) || m_Text[end] == '_'))
            ++end;
        t.kind = Token::Name;
        t.text = m_Text.substr(m_Position, end - m_Position);
        m_Position = end;
        return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && m_Position + 1 < n && std::isdigit(static_cast<unsigned char>(m_Text[m_Position + 1]))))
    {
        t.kind = Token::Number;
        const char* begin = m_Text.data() + m_Position;
        const char* last = m_Text.data() + n;
        if (c == '0' && m_Position + 1 < n && (m_Text[m_Position + 1] == 'x' || m_Text[m_Position + 1] == 'X'))
        {
            uint32_t value = 0;
            // With base 16 std::from_chars takes no 0x prefix, so it is skipped. A bare 0x or a
            // value over 32 bits gives an error, and the token turns into End with its text kept.
            const auto [ptr, ec] = std::from_chars(begin + 2, last, value, 16);
            t.number = value;
            t.isInteger = ec == std::errc();
            m_Position = static_cast<size_t>(ptr - m_Text.data());
            if (!t.isInteger)
                t.kind = Token::End;
        }
        else
        {
            double value = 0.0;
            // std::from_chars ignores the locale, so a decimal point is read the same on each
            // machine. ptr ends up at the first character that is not part of the number.
            const auto [ptr, ec] = std::from_chars(begin, last, value);
            t.number = value;
            // Judged by the spelling and not by the value: 1e3 does not count as an integer here.
            t.isInteger = std::string_view(begin, static_cast<size_t>(ptr - begin)).find_first_of(".eE") ==
                          std::string_view::npos;
            m_Position = static_cast<size_t>(ptr - m_Text.data());
            if (ec != std::errc())
                t.kind = Token::End;
            // In a hex number f is a digit, which is why the suffix is tested in the decimal
            // branch alone.
            if (m_Position < n && (m_Text[m_Position] == 'f' || m_Text[m_Position] == 'F'))
            {
                ++m_Position;
                t.isInteger = false;
            }
        }
        // Also set for a number that failed; this text is what tells it from the real end.
        t.text = m_Text.substr(t.position, m_Position - t.position);
        return t;
    }
    if (c == '"')
    {
        const size_t close = m_Text.find('"', m_Position + 1);
        const size_t newline = m_Text.find('\n', m_Position + 1);
        // A string must close on its own line, and a backslash has no special meaning. If the next
        // quote stands two lines further down, close is greater than newline and the string is
        // refused.
        if (close == std::string::npos || close > newline)
        {
            t.kind = Token::End;
            t.text = "\"";
            m_Position = n;
            return t;
        }
        t.kind = Token::String;
        t.text = m_Text.substr(m_Position + 1, close - m_Position - 1);
        m_Position = close + 1;
        return t;
    }
    t.kind = Token::Symbol;
    t.text = std::string(1, c);
    ++m_Position;
    return t;
}

// Reads one token ahead and keeps it until Next takes it; repeated calls return the same token.
const Token& Reader::Peek()
{
    if (!m_HasPeek)
    {
        m_Peek = Next();
        m_HasPeek = true;
    }
    return m_Peek;
}

// Consumes the token whether it fits or not. That does no harm, since a mismatch ends the parse; a
// caller with a choice has to use Peek first.
bool Reader::Expect(const char* symbol)
{
    const Token t = Next();
    if (IsSymbol(t, symbol))
        return true;
    return Fail(t.position, std::string("expected '") + symbol + "'" +
                                (t.kind == Token::End ? " at the end" : " before '" + t.text + "'"));
}

bool Reader::ExpectName(std::string& name, const char* what)
{
    const Token t = Next();
    if (t.kind != Token::Name)
        return Fail(t.position, std::string("expected ") + what);
    name = t.text;
    return true;
}

// Copies characters and not tokens, because the code inside is passed on unparsed. The opening
// brace must be the last token read, with nothing peeked since, so that m_Position stands right
// behind it. For "a { b } }" the depth goes 1, 2, 1, 0 and the body is what stands before the last
// brace.
bool Reader::RawBlock(std::string& body)
{
    m_HasPeek = false;
    const size_t start = m_Position;
    const size_t n = m_Text.size();
    int depth = 1;
    size_t i = m_Position;
    while (i < n)
    {
        const char c = m_Text[i];
        // Braces in comments are not counted, but the comments themselves stay in the body.
        if (c == '/' && i + 1 < n && m_Text[i + 1] == '/')
        {
            while (i < n && m_Text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && m_Text[i + 1] == '*')
        {
            const size_t close = m_Text.find("*/", i + 2);
            i = close == std::string::npos ? n : close + 2;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
        {
            body = m_Text.substr(start, i - start);
            m_Position = i + 1;
            return true;
        }
        ++i;
    }
    // Reported at the start of the block, as the end of the text would not show which block is
    // open.
    return Fail(start, "a block is not closed");
}

// Looks up a built-in type by its exact spelling, unlike state names, which ignore case. The
// position is that of the type token and serves the error message alone.
bool Reader::ParseType(const std::string& name, Type& type, size_t position)
{
    struct Known
    {
        const char* name;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows;
        UINT columns;
        const char* glsl;
    };
    // Vectors are one row of n columns, and rows times columns is the limit for initial values: 3
    // for float3, 16 for float4x4. Objects are 0 by 0. The last column is the matching GLSL type.
    static const Known kTypes[] = {
        {"bool", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, "bool"},
        {"int", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, "int"},
        {"float", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, "float"},
        {"float2", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2, "vec2"},
        {"float3", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, "vec3"},
        {"float4", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, "vec4"},
        {"float4x4", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, "mat4"},
        {"matrix", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, "mat4"},
        {"texture", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, "sampler2D"},
        {"texture2D", D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 0, 0, "sampler2D"},
        {"textureCUBE", D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, 0, "samplerCube"},
        {"string", D3DXPC_OBJECT, D3DXPT_STRING, 0, 0, ""},
    };
    for (const Known& k : kTypes)
        if (name == k.name)
        {
            // -1 says that the type is not a structure; ParseParameter puts an index into
            // d.structures there.
            type = {k.parameterClass, k.type, k.rows, k.columns, -1, k.glsl};
            return true;
        }
    return Fail(position, "unknown type '" + name + "'");
}

// Joins an optional minus with the number behind it, so -2.5 takes two tokens. A plus sign is not
// accepted.
bool Reader::ParseSignedNumber(double& value, bool& isInteger)
{
    Token t = Next();
    double sign = 1.0;
    if (IsSymbol(t, "-"))
    {
        sign = -1.0;
        t = Next();
    }
    if (t.kind == Token::Name && (t.text == "true" || t.text == "false"))
    {
        value = t.text == "true" ? 1.0 : 0.0;
        isInteger = true;
        return true;
    }
    if (t.kind != Token::Number)
        return Fail(t.position, "expected a number");
    value = sign * t.number;
    isInteger = t.isInteger;
    return true;
}

// Annotations are optional: without a leading < the method succeeds and leaves the peeked token
// for the caller. The loop ends at > or with an error, and the end of the text is such an error
// because it is not a name.
bool Reader::ParseAnnotations(std::vector<Annotation>& annotations)
{
    if (!IsSymbol(Peek(), "<"))
        return true;
    Next();
    for (;;)
    {
        Token t = Next();
        if (IsSymbol(t, ">"))
            return true;
        if (t.kind != Token::Name)
            return Fail(t.position, "expected an annotation type");
        Annotation a;
        if (!ParseType(t.text, a.type, t.position))
            return false;
        // Vectors, matrices and textures are refused; string is the one object type let through.
        if (a.type.parameterClass != D3DXPC_SCALAR && a.type.type != D3DXPT_STRING)
            return Fail(t.position, "annotations are int, float, bool or string");
        if (!ExpectName(a.name, "an annotation name") || !Expect("="))
            return false;
        if (a.type.type == D3DXPT_STRING)
        {
            const Token s = Next();
            if (s.kind != Token::String)
                return Fail(s.position, "expected a string");
            a.text = s.text;
        }
        else
        {
            double value = 0.0;
            bool isInteger = false;
            if (!ParseSignedNumber(value, isInteger))
                return false;
            // Integers are stored as floats too, so large ones may be rounded: 16777217 becomes
            // 16777216.
            a.number = ToFloat(value);
        }
        if (!Expect(";"))
            return false;
        annotations.push_back(std::move(a));
    }
}

// Entered after the word struct. The structure joins the description when its closing semicolon
// has been read; until then no parameter can use it as a type.
bool Reader::ParseStructure(Description& d)
{
    Structure s;
    if (!ExpectName(s.name, "a structure name") || !Expect("{"))
        return false;
    for (;;)
    {
        const Token t = Next();
        if (IsSymbol(t, "}"))
            break;
        if (t.kind != Token::Name)
            return Fail(t.position, "expected a member type");
        Member m;
        // ParseType knows built-in types alone, so structures do not nest.
        if (!ParseType(t.text, m.type, t.position))
            return false;
        if (m.type.parameterClass == D3DXPC_OBJECT)
            return Fail(t.position, "structure members are scalars, vectors or matrices");
        if (!ExpectName(m.name, "a member name"))
            return false;
        if (IsSymbol(Peek(), ":"))
        {
            Next();
            if (!ExpectName(m.semantic, "a semantic"))
                return false;
        }
        if (!ParseAnnotations(m.annotations) || !Expect(";"))
            return false;
        s.members.push_back(std::move(m));
    }
    if (s.members.empty())
        return Fail(m_Position, "structure '" + s.name + "' has no members");
    if (!Expect(";"))
        return false;
    d.structures.push_back(std::move(s));
    return true;
}

// Entered with the type token already read. The parts have a fixed order, as in "float4 name[8] :
// SEMANTIC <annotations>;" or "float3 name = {1, 2, 3};", and the count, semantic, annotations and
// initial value may each be left out.
bool Reader::ParseParameter(Description& d, const Token& typeToken)
{
    Parameter p;
    bool isStructure = false;
    // Declared structures take precedence over built-in types. The type keeps the index, so
    // entries of d.structures must not be reordered afterwards.
    for (size_t i = 0; i < d.structures.size(); ++i)
        if (d.structures[i].name == typeToken.text)
        {
            p.type = {D3DXPC_STRUCT, D3DXPT_VOID, 0, 0, static_cast<int>(i), typeToken.text};
            isStructure = true;
        }
    if (!isStructure && !ParseType(typeToken.text, p.type, typeToken.position))
        return false;
    if (p.type.type == D3DXPT_STRING)
        return Fail(typeToken.position, "string parameters are not supported");
    if (!ExpectName(p.name, "a parameter name"))
        return false;
    for (const Parameter& other : d.parameters)
        if (other.name == p.name)
            return Fail(typeToken.position, "parameter '" + p.name + "' is declared twice");
    if (IsSymbol(Peek(), "["))
    {
        Next();
        const Token count = Next();
        // The range is checked on the double, before the cast to UINT. Demanding an integer
        // refuses 4.0 and 4f.
        if (count.kind != Token::Number || !count.isInteger || count.number < 1 || count.number > 256)
            return Fail(count.position, "an array needs a count of 1 to 256");
        p.elements = static_cast<UINT>(count.number);
        if (!Expect("]"))
            return false;
    }
    if (IsSymbol(Peek(), ":"))
    {
        Next();
        if (!ExpectName(p.semantic, "a semantic"))
            return false;
    }
    if (!ParseAnnotations(p.annotations))
        return false;
    if (IsSymbol(Peek(), "="))
    {
        Next();
        if (p.type.parameterClass == D3DXPC_OBJECT || p.type.parameterClass == D3DXPC_STRUCT || p.elements > 0)
            return Fail(m_Position, "only single scalars, vectors and matrices take initial values");
        const UINT components = p.type.rows * p.type.columns;
        const bool braced = IsSymbol(Peek(), "{");
        if (braced)
            Next();
        // With braces the loop goes on as long as commas follow; without them it takes one value.
        // Fewer values than components are accepted and not filled up here: a float3 given {1, 2}
        // ends with two entries in initial.
        for (;;)
        {
            double value = 0.0;
            bool isInteger = false;
            if (!ParseSignedNumber(value, isInteger))
                return false;
            p.initial.push_back(ToFloat(value));
            if (!braced || !IsSymbol(Peek(), ","))
                break;
            Next();
        }
        if (braced && !Expect("}"))
            return false;
        if (p.initial.size() > components)
            return Fail(m_Position, "too many initial values for '" + p.name + "'");
    }
    if (!Expect(";"))
        return false;
    d.parameters.push_back(std::move(p));
    return true;
}

// Splits a word into a usage and an index: TEXCOORD3 gives TEXCOORD and 3, NORMAL gives NORMAL and
// 0.
bool Reader::ParseSemanticName(const std::string& text, D3DXSEMANTIC& semantic) const
{
    static const NamedValue kUsages[] = {{"POSITIONT", D3DDECLUSAGE_POSITIONT},
                                         {"POSITION", D3DDECLUSAGE_POSITION},
                                         {"NORMAL", D3DDECLUSAGE_NORMAL},
                                         {"COLOR", D3DDECLUSAGE_COLOR},
                                         {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
                                         {"TANGENT", D3DDECLUSAGE_TANGENT},
                                         {"BINORMAL", D3DDECLUSAGE_BINORMAL},
                                         {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
                                         {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}};
    for (const NamedValue& u : kUsages)
    {
        const size_t length = std::strlen(u.name);
        if (text.size() < length || !EqualNoCase(text.substr(0, length), u.name))
            continue;
        const std::string digits = text.substr(length);
        UINT index = 0;
        if (!digits.empty())
        {
            // The rest must be a number of 0 to 7 down to its last character. Otherwise the search
            // moves on instead of failing, because one usage can begin with another, as POSITIONT
            // begins with POSITION.
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc() || ptr != digits.data() + digits.size() || index > 7)
                continue;
        }
        semantic = {u.value, index};
        return true;
    }
    return false;
}

// Entered after vertex_shader or pixel_shader. A vertex shader needs its inputs in parentheses, as
// in "vertex_shader Main : vs_3_0 (POSITION, TEXCOORD0) { ... }", and the list may be empty; a
// pixel shader goes straight to its body. Without a colon the version is 2.0.
bool Reader::ParseShader(Description& d, bool isVertex)
{
    Shader s;
    s.isVertex = isVertex;
    const size_t position = m_Position;
    if (!ExpectName(s.name, "a shader name"))
        return false;
    // Vertex and pixel shaders share one set of names, so a pair cannot be called the same.
    for (const Shader& other : d.shaders)
        if (other.name == s.name)
            return Fail(position, "shader '" + s.name + "' is declared twice");
    s.version = isVertex ? D3DVS_VERSION(2, 0) : D3DPS_VERSION(2, 0);
    if (IsSymbol(Peek(), ":"))
    {
        Next();
        const Token v = Next();
        // The prefix must fit the kind of shader: ps_3_0 on a vertex shader is an unknown version.
        const std::string prefix = isVertex ? "vs_" : "ps_";
        if (v.kind == Token::Name && EqualNoCase(v.text, (prefix + "2_0").c_str()))
            s.version = isVertex ? D3DVS_VERSION(2, 0) : D3DPS_VERSION(2, 0);
        else if (v.kind == Token::Name && EqualNoCase(v.text, (prefix + "3_0").c_str()))
            s.version = isVertex ? D3DVS_VERSION(3, 0) : D3DPS_VERSION(3, 0);
        else
            return Fail(v.position, "unknown shader version '" + v.text + "'");
    }
    if (isVertex)
    {
        if (!Expect("("))
            return false;
        if (!IsSymbol(Peek(), ")"))
            for (;;)
            {
                const Token t = Next();
                D3DXSEMANTIC semantic = {};
                if (t.kind != Token::Name || !ParseSemanticName(t.text, semantic))
                    return Fail(t.position, "unknown vertex input '" + t.text + "'");
                s.inputs.push_back(semantic);
                if (!IsSymbol(Peek(), ","))
                    break;
                Next();
            }
        if (!Expect(")"))
            return false;
    }
    // No token may be read between these two calls, since RawBlock starts at the character behind
    // the brace.
    if (!Expect("{") || !RawBlock(s.body))
        return false;
    d.shaders.push_back(std::move(s));
    return true;
}

// Reads one statement of a pass. "MinFilter[1] = Linear;" becomes target SamplerState, state
// D3DSAMP_MINFILTER, stage 1 and value D3DTEXF_LINEAR. The name on the left picks target and
// domain, and these decide how the right side is read.
bool Reader::ParseAssignment(const Description& d, Pass& pass)
{
    const Token name = Next();
    if (name.kind != Token::Name)
        return Fail(name.position, "expected a state name");
    Assignment a;
    Domain domain = Domain::Number;
    bool indexed = false;
    bool found = false;
    if (EqualNoCase(name.text, "VertexShader") || EqualNoCase(name.text, "PixelShader"))
    {
        a.target = EqualNoCase(name.text, "VertexShader") ? Target::VertexShader : Target::PixelShader;
        found = true;
    }
    else if (EqualNoCase(name.text, "Texture"))
    {
        a.target = Target::Texture;
        indexed = found = true;
    }
    // found keeps the first hit, so the three names handled above are not replaced by an entry of
    // the tables, which are tried in the order render, sampler, stage.
    for (const StateName& s : kRenderStates)
        if (!found && EqualNoCase(name.text, s.name))
        {
            a = {Target::RenderState, s.state, 0, 0, -1};
            domain = s.domain;
            found = true;
        }
    for (const StateName& s : kSamplerStates)
        if (!found && EqualNoCase(name.text, s.name))
        {
            a = {Target::SamplerState, s.state, 0, 0, -1};
            domain = s.domain;
            indexed = found = true;
        }
    for (const StateName& s : kStageStates)
        if (!found && EqualNoCase(name.text, s.name))
        {
            a = {Target::StageState, s.state, 0, 0, -1};
            domain = s.domain;
            indexed = found = true;
        }
    if (!found)
        return Fail(name.position, "unknown state '" + name.text + "'");
    if (IsSymbol(Peek(), "["))
    {
        Next();
        const Token index = Next();
        // An index may be left out where it is allowed, but it is refused for render states and
        // shaders.
        if (!indexed || index.kind != Token::Number || !index.isInteger || index.number < 0 || index.number > 15)
            return Fail(index.position, "state '" + name.text + "' takes no index, or the index is not 0 to 15");
        a.stage = static_cast<DWORD>(index.number);
        if (!Expect("]"))
            return false;
    }
    if (!Expect("="))
        return false;
    // These three targets refer to something declared earlier in the effect; the others take a
    // number or a word of their domain.
    if (a.target == Target::VertexShader || a.target == Target::PixelShader || a.target == Target::Texture)
    {
        const Token value = Next();
        if (value.kind != Token::Name)
            return Fail(value.position, "expected a name");
        if (!EqualNoCase(value.text, "null"))
        {
            if (a.target == Target::Texture)
            {
                for (size_t i = 0; i < d.parameters.size(); ++i)
                    if (d.parameters[i].name == value.text && d.parameters[i].type.parameterClass == D3DXPC_OBJECT)
                        a.reference = static_cast<int>(i);
            }
            else
            {
                for (size_t i = 0; i < d.shaders.size(); ++i)
                    if (d.shaders[i].name == value.text && d.shaders[i].isVertex == (a.target == Target::VertexShader))
                        a.reference = static_cast<int>(i);
            }
            // The test depends on the reference being negative in a new Assignment; a successful
            // search replaces it with an index of 0 or more.
            if (a.reference < 0)
                return Fail(value.position, "'" + value.text + "' is not a declared " +
                                                (a.target == Target::Texture ? "texture" : "shader of that kind"));
        }
        // The choice is kept twice: here as the shader of the pass, where the last assignment
        // wins, and below in the list of assignments.
        if (a.target == Target::VertexShader)
            pass.vertexShader = a.reference;
        else if (a.target == Target::PixelShader)
            pass.pixelShader = a.reference;
    }
    else
    {
        // Only looked at for now, because a number, a minus sign, true or false must be left for
        // ParseSignedNumber to read.
        const Token value = Peek();
        if (value.kind == Token::Name && value.text != "true" && value.text != "false")
        {
            Next();
            // One word is taken; words cannot be joined with |, since a semicolon has to follow.
            const NamedValue* named = FindInDomain(value.text, domain);
            if (named == nullptr)
                return Fail(value.position, "'" + value.text + "' is not a value of '" + name.text + "'");
            a.value = named->value;
        }
        else
        {
            double number = 0.0;
            bool isInteger = false;
            if (!ParseSignedNumber(number, isInteger))
                return false;
            if (domain == Domain::Float)
            {
                const float f = ToFloat(number);
                // Copies the bits, so 1.0 becomes 0x3F800000. std::memcpy does this with a defined
                // result, where reading the float through a DWORD pointer would break the aliasing
                // rules.
                std::memcpy(&a.value, &f, sizeof(f));
            }
            else
            {
                // A number is not compared with the names of its domain: CullMode = 2 gives the
                // same value as CullMode = CW.
                a.value = ToStateValue(number);
            }
        }
    }
    if (!Expect(";"))
        return false;
    pass.assignments.push_back(a);
    return true;
}

// Entered after the word technique. The technique and its passes all need names, and a pass may be
// empty, but a technique needs at least one pass. No semicolon may follow the closing brace, as
// ParseAll would meet it as an unexpected symbol.
bool Reader::ParseTechnique(Description& d)
{
    Technique t;
    if (!ExpectName(t.name, "a technique name") || !ParseAnnotations(t.annotations) || !Expect("{"))
        return false;
    for (;;)
    {
        const Token k = Next();
        if (IsSymbol(k, "}"))
            break;
        if (k.kind != Token::Name || !EqualNoCase(k.text, "pass"))
            return Fail(k.position, "expected 'pass' or '}'");
        Pass pass;
        if (!ExpectName(pass.name, "a pass name") || !ParseAnnotations(pass.annotations) || !Expect("{"))
            return false;
        while (!IsSymbol(Peek(), "}"))
        {
            // Without this test the end of the text would be reported as a missing state name, not
            // as an open pass.
            if (Peek().kind == Token::End)
                return Fail(m_Position, "pass '" + pass.name + "' is not closed");
            if (!ParseAssignment(d, pass))
                return false;
        }
        Next();
        t.passes.push_back(std::move(pass));
    }
    if (t.passes.empty())
        return Fail(m_Position, "technique '" + t.name + "' has no passes");
    d.techniques.push_back(std::move(t));
    return true;
}

// Reads declarations until the text ends. The words struct, code, vertex_shader and pixel_shader
// must be spelt exactly, while technique ignores case. Another word is taken as the type of a
// parameter, so a misspelt keyword is reported as an unknown type.
bool Reader::ParseAll(Description& d)
{
    for (;;)
    {
        const Token t = Next();
        if (t.kind == Token::End)
        {
            // An End token with text is a bad number or an unclosed string. It must not pass for
            // the real end, or the rest of the effect would be dropped without an error.
            if (!t.text.empty() || m_Position < m_Text.size())
                return Fail(t.position, "unreadable text");
            return true;
        }
        if (t.kind != Token::Name)
            return Fail(t.position, "unexpected '" + t.text + "'");
        bool parsed = false;
        if (t.text == "struct")
            parsed = ParseStructure(d);
        else if (t.text == "code")
        {
            std::string code;
            parsed = Expect("{") && RawBlock(code);
            // Several code blocks may appear and are joined in source order. The newline keeps a
            // // comment at the end of one block from swallowing the start of the next.
            d.sharedCode += code;
            d.sharedCode += '\n';
        }
        else if (t.text == "vertex_shader" || t.text == "pixel_shader")
            parsed = ParseShader(d, t.text == "vertex_shader");
        else if (EqualNoCase(t.text, "technique"))
            parsed = ParseTechnique(d);
        else
            parsed = ParseParameter(d, t);
        if (!parsed)
            return false;
    }
}
} // namespace

bool Parse(const char* text, size_t size, ID3DXInclude* include, Description& description, std::string& error)
{
    // Empties a reused description. After a failure it holds the declarations read up to that
    // point, so it is complete only when the result is true.
    description = {};
    Reader reader(include, error);
    // The && keeps the order: nothing is parsed unless the text and its includes were expanded in
    // full. Errors in the outer text carry the name given here, as in "effect(12): expected a
    // number".
    return reader.Expand(text, size, "effect", 0) && reader.ParseAll(description);
}
} // namespace D3DX9EffectSource
