// The effect compiler and the compiled effect: our effect format (D3DX9EffectSource) becomes parameters, techniques
// and passes; each pass's GLSL stages are linked into one GL program when the effect is created, so that source GLSL
// refuses fails the creation. Begin records the device states the technique's passes assign and End puts them
// back; a pass's program replaces the texture stages' program while the pass runs.

#include "d3d9/D3DX9Effect.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/D3DX9EffectSource.h"
#include "win32/Win32Debug.h"

// Must come before the GL headers: glext.h declares functions such as glCreateShader only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// What a D3DXHANDLE points to. The virtual destructor makes the type polymorphic, which the
// dynamic_casts in AsParameter, AsTechnique and AsPass need to tell the three kinds of object
// apart.
struct D3DXHANDLE_OBJECT
{
    virtual ~D3DXHANDLE_OBJECT() = default;
};

namespace
{
using namespace D3DX9EffectSource;

// The components of a 4x4 matrix, the largest value a parameter stores.
constexpr UINT kMaxComponents = 16;

// A float as an int parameter holds it: truncated, out-of-range values clamped, NaN as 0.
int32_t ToInt(float value)
{
    // Only NaN is unequal to itself.
    if (!(value == value))
        return 0;
    // As a float this constant rounds up to 2147483648, the first value an int32_t cannot hold.
    // The two range tests keep the cast below defined: 3e9 becomes INT32_MAX, -3.7 becomes -3.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One node of a parameter tree. An array or a structure holds its parts in children and is not
// sent to GL itself; the values at the bottom are the leaves, which are sent one uniform at a
// time.
struct EffectParameter : D3DXHANDLE_OBJECT
{
    std::string name;
    std::string semantic;
    Type type;
    UINT elements = 0;
    DWORD flags = 0;
    // Array elements, or structure members.
    std::vector<std::unique_ptr<EffectParameter>> children;
    std::vector<std::unique_ptr<EffectParameter>> annotations;
    // Float components of a float value; int and bool values keep theirs in ints.
    float floats[kMaxComponents] = {};
    // The setters fill both arrays and the type decides which one is read: SetFloat(2.7) on an int
    // parameter leaves 2.7 in floats and 2 in ints, and GetInt then answers 2.
    int32_t ints[kMaxComponents] = {};
    std::string text;
    // Holds a reference, taken in SetTexture and given back when the texture is replaced or the
    // parameter dies.
    IDirect3DBaseTexture9* texture = nullptr;
    // The GLSL uniform this value is, for values GL keeps (leaves and textures).
    std::string uniform;
    // Index into the effect's m_Leaves, and by that into locations and sent of each linked pass;
    // -1 for anything that is not a leaf.
    int leaf = -1;
    // The sampler AssignSamplers chose, also the device stage the texture is bound to; -1 until
    // then.
    int stage = -1;
    // Raised by every Set, so that each program knows what it has not been sent yet.
    uint32_t serial = 1;

    ~EffectParameter() override
    {
        if (texture != nullptr)
            texture->Release();
    }
    // Counts one element: an array's element count does not enter.
    UINT Components() const { return type.rows * type.columns; }
    // An array as a whole is no value, even an array of floats. Its elements are made with an
    // element count of 0 and do qualify.
    bool IsValue() const
    {
        return elements == 0 && (type.parameterClass == D3DXPC_SCALAR || type.parameterClass == D3DXPC_VECTOR ||
                                 type.parameterClass == D3DXPC_MATRIX_ROWS);
    }
};

// A pass as created from its description. The program stays 0 when the pass names no shader, and
// locations and sent are then empty, so they may be indexed only after a check of program.
struct EffectPass : D3DXHANDLE_OBJECT
{
    std::string name;
    std::vector<std::unique_ptr<EffectParameter>> annotations;
    // Points into the effect's m_Description, which must not change once Build has run.
    const Pass* source = nullptr;
    std::vector<DWORD> vertexTokens;
    std::vector<DWORD> pixelTokens;
    GLuint program = 0;
    // Per leaf: its uniform location in the program (-1: unused) and the serial last sent.
    std::vector<GLint> locations;
    // Serials start at 1, so 0 here means that the value has not been sent.
    std::vector<uint32_t> sent;
    // The texture parameters whose samplers the program reads.
    std::vector<EffectParameter*> samplers;
    // Where the program learns whether fog is on (-1: its pixel stage fogs by itself or there is none).
    GLint fogEnable = -1;
};

struct EffectTechnique : D3DXHANDLE_OBJECT
{
    std::string name;
    std::vector<std::unique_ptr<EffectParameter>> annotations;
    std::vector<std::unique_ptr<EffectPass>> passes;
};

// Carries an error text to the caller. It is born with one reference, which belongs to whoever
// receives the pointer, and deletes itself when the count reaches 0.
class D3DX9ErrorBuffer final : public ID3DXBuffer
{
public:
    explicit D3DX9ErrorBuffer(std::string text) : m_Text(std::move(text)) {}
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override
    {
        // Kept in a local because the member is gone after the delete.
        const ULONG left = --m_References;
        if (left == 0)
            delete this;
        return left;
    }
    LPVOID GetBufferPointer() override { return m_Text.data(); }
    // Counts the terminating null, so a caller can take the buffer as a C string: "abc" gives 4.
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_Text.size() + 1); }

private:
    std::atomic<ULONG> m_References{1};
    std::string m_Text;
};

std::unique_ptr<EffectParameter> MakeAnnotation(const Annotation& a)
{
    auto p = std::make_unique<EffectParameter>();
    p->name = a.name;
    p->type = a.type;
    // The setters refuse a parameter with this flag, which keeps annotations read-only.
    p->flags = D3DX_PARAMETER_ANNOTATION;
    p->floats[0] = a.number;
    p->ints[0] = ToInt(a.number);
    p->text = a.text;
    return p;
}

std::vector<std::unique_ptr<EffectParameter>> MakeAnnotations(const std::vector<Annotation>& annotations)
{
    std::vector<std::unique_ptr<EffectParameter>> out;
    for (const Annotation& a : annotations)
        out.push_back(MakeAnnotation(a));
    return out;
}

// The tokens the renderer reads from a shader function: version, input count, then usage and index pairs.
std::vector<DWORD> ShaderTokens(const Shader& shader)
{
    // Inputs POSITION 0 and TEXCOORD 1 give version, 2, 0, 0, 5, 1. D3DXGetShaderInputSemantics
    // reads this layout back, so the two must change together.
    std::vector<DWORD> tokens = {shader.version, static_cast<DWORD>(shader.inputs.size())};
    for (const D3DXSEMANTIC& s : shader.inputs)
    {
        tokens.push_back(s.Usage);
        tokens.push_back(s.UsageIndex);
    }
    return tokens;
}

// The compiled effect. Build must succeed before it is used. Then SetTechnique chooses, Begin
// saves device state, BeginPass applies a pass and sends its values, CommitChanges sends values
// set since, and EndPass and End close in turn. Setters merely store a value and raise its serial;
// Upload compares serials per pass, so one parameter can be current in one program and stale in
// another.
class D3DX9Effect final : public ID3DXEffect
{
public:
    // Takes a device reference so that the device outlives the effect. Everything that can fail is
    // left to Build, which can report an error.
    D3DX9Effect(D3D9Device& device, Description description) : m_Device(device), m_Description(std::move(description))
    {
        m_Device.AddRef();
    }

    ~D3DX9Effect() override
    {
        // glDeleteProgram acts on the current context, so without one the deletes are left out.
        if (m_Device.MakeCurrent())
            for (auto& technique : m_Techniques)
                for (auto& pass : technique->passes)
                    if (pass->program != 0)
                        glDeleteProgram(pass->program);
        // Cleared by hand because members are destroyed after this body: the textures must be
        // released while the effect still holds its device reference.
        m_Parameters.clear();
        m_Device.Release();
    }

    bool Build(std::string& error);

    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override
    {
        const ULONG left = --m_References;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) override
    {
        if (pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        *pDesc = {"effect compiler", static_cast<UINT>(m_Parameters.size()), static_cast<UINT>(m_Techniques.size()), 0};
        return D3D_OK;
    }

    // The names returned point into the parameter and stay valid as long as the effect lives.
    HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) override
    {
        const EffectParameter* p = AsParameter(hParameter);
        if (p == nullptr || pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        *pDesc = {};
        pDesc->Name = p->name.c_str();
        // A missing semantic is reported as null, not as an empty string.
        pDesc->Semantic = p->semantic.empty() ? nullptr : p->semantic.c_str();
        pDesc->Class = p->type.parameterClass;
        pDesc->Type = p->type.type;
        pDesc->Rows = p->type.rows;
        pDesc->Columns = p->type.columns;
        pDesc->Elements = p->elements;
        pDesc->Annotations = static_cast<UINT>(p->annotations.size());
        // An array of structures reports 0, since its children are elements; ask one of its
        // elements for the member count.
        pDesc->StructMembers =
            p->type.parameterClass == D3DXPC_STRUCT && p->elements == 0 ? static_cast<UINT>(p->children.size()) : 0;
        pDesc->Flags = p->flags;
        pDesc->Bytes = p->Components() * 4;
        return D3D_OK;
    }

    HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) override
    {
        const EffectTechnique* t = AsTechnique(hTechnique);
        if (t == nullptr || pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        *pDesc = {t->name.c_str(), static_cast<UINT>(t->passes.size()), static_cast<UINT>(t->annotations.size())};
        return D3D_OK;
    }

    // The token pointers are what D3DXGetShaderVersion and D3DXGetShaderInputSemantics accept. A
    // stage without a shader gives null.
    HRESULT GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) override
    {
        const EffectPass* p = AsPass(hPass);
        if (p == nullptr || pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        *pDesc = {p->name.c_str(), static_cast<UINT>(p->annotations.size()),
                  p->vertexTokens.empty() ? nullptr : p->vertexTokens.data(),
                  p->pixelTokens.empty() ? nullptr : p->pixelTokens.data()};
        return D3D_OK;
    }

    // A null handle walks the top-level parameters. Any other walks the children, so the same call
    // steps through array elements and structure members; an index past the end gives null, which
    // can end a loop.
    D3DXHANDLE GetParameter(D3DXHANDLE hParameter, UINT Index) override
    {
        if (hParameter == nullptr)
            return Index < m_Parameters.size() ? m_Parameters[Index].get() : nullptr;
        const EffectParameter* p = AsParameter(hParameter);
        return p != nullptr && Index < p->children.size() ? p->children[Index].get() : nullptr;
    }

    // Compares the whole name at one level and does not split paths such as "light.colour": find
    // "light" first, then search in it. The elements of an array carry the array's own name, so a
    // search inside an array by that name finds element 0.
    D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) override
    {
        if (pName == nullptr)
            return nullptr;
        const auto& list = hParameter == nullptr ? m_Parameters : ChildrenOf(hParameter);
        for (const auto& p : list)
            if (p->name == pName)
                return p.get();
        return nullptr;
    }

    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) override
    {
        if (pSemantic == nullptr)
            return nullptr;
        const auto& list = hParameter == nullptr ? m_Parameters : ChildrenOf(hParameter);
        // Parameters without a semantic are passed over, so an empty search string matches
        // nothing.
        for (const auto& p : list)
            if (!p->semantic.empty() && EqualNoCase(p->semantic, pSemantic))
                return p.get();
        return nullptr;
    }

    // Stricter than GetParameter: a structure that is not an array gives null here.
    D3DXHANDLE GetParameterElement(D3DXHANDLE hParameter, UINT Index) override
    {
        const EffectParameter* p = AsParameter(hParameter);
        return p != nullptr && p->elements > 0 && Index < p->children.size() ? p->children[Index].get() : nullptr;
    }

    D3DXHANDLE GetTechnique(UINT Index) override
    {
        return Index < m_Techniques.size() ? m_Techniques[Index].get() : nullptr;
    }

    D3DXHANDLE GetTechniqueByName(LPCSTR pName) override
    {
        for (const auto& t : m_Techniques)
            if (pName != nullptr && t->name == pName)
                return t.get();
        return nullptr;
    }

    D3DXHANDLE GetPass(D3DXHANDLE hTechnique, UINT Index) override
    {
        const EffectTechnique* t = AsTechnique(hTechnique);
        return t != nullptr && Index < t->passes.size() ? t->passes[Index].get() : nullptr;
    }

    D3DXHANDLE GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) override
    {
        const EffectTechnique* t = AsTechnique(hTechnique);
        if (t == nullptr || pName == nullptr)
            return nullptr;
        for (const auto& p : t->passes)
            if (p->name == pName)
                return p.get();
        return nullptr;
    }

    // Accepts the handle of a parameter, a technique or a pass. The result is a parameter handle
    // and works with the getters.
    D3DXHANDLE GetAnnotation(D3DXHANDLE hObject, UINT Index) override
    {
        const auto* list = AnnotationsOf(hObject);
        return list != nullptr && Index < list->size() ? (*list)[Index].get() : nullptr;
    }

    D3DXHANDLE GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) override
    {
        const auto* list = AnnotationsOf(hObject);
        if (list == nullptr || pName == nullptr)
            return nullptr;
        for (const auto& a : *list)
            if (a->name == pName)
                return a.get();
        return nullptr;
    }

    HRESULT SetBool(D3DXHANDLE hParameter, BOOL b) override
    {
        // Both number forms are given, because the parameter may be a float or an int: TRUE is
        // stored as 1.0 and 1.
        return SetScalar(D3D9CALL_EffectSetBool, hParameter, b != FALSE ? 1.0f : 0.0f, b != FALSE ? 1 : 0);
    }
    HRESULT GetBool(D3DXHANDLE hParameter, BOOL* pb) override
    {
        const EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pb == nullptr)
            return D3DERR_INVALIDCALL;
        *pb = p->type.type == D3DXPT_FLOAT ? p->floats[0] != 0.0f : p->ints[0] != 0;
        return D3D_OK;
    }
    HRESULT SetInt(D3DXHANDLE hParameter, INT n) override
    {
        return SetScalar(D3D9CALL_EffectSetInt, hParameter, static_cast<float>(n), n);
    }
    HRESULT GetInt(D3DXHANDLE hParameter, INT* pn) override
    {
        const EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pn == nullptr)
            return D3DERR_INVALIDCALL;
        *pn = p->type.type == D3DXPT_FLOAT ? ToInt(p->floats[0]) : p->ints[0];
        return D3D_OK;
    }
    HRESULT SetFloat(D3DXHANDLE hParameter, float f) override
    {
        return SetScalar(D3D9CALL_EffectSetFloat, hParameter, f, ToInt(f));
    }
    HRESULT GetFloat(D3DXHANDLE hParameter, float* pf) override
    {
        const EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pf == nullptr)
            return D3DERR_INVALIDCALL;
        *pf = p->type.type == D3DXPT_FLOAT ? p->floats[0] : static_cast<float>(p->ints[0]);
        return D3D_OK;
    }
    HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override
    {
        // Asked before the arguments are looked at: a result other than D3D_OK goes straight back
        // to the caller and the parameter keeps its value. The value setters all do this; the
        // getters do not.
        if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectSetVector); forced != D3D_OK)
            return forced;
        EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pVector == nullptr || p->type.parameterClass == D3DXPC_MATRIX_ROWS ||
            (p->flags & D3DX_PARAMETER_ANNOTATION) != 0)
            return D3DERR_INVALIDCALL;
        const float v[4] = {pVector->x, pVector->y, pVector->z, pVector->w};
        // A float3 takes x, y and z, and w is dropped.
        Store(*p, v, std::min<UINT>(p->Components(), 4));
        return D3D_OK;
    }
    HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) override
    {
        const EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pVector == nullptr || p->type.parameterClass == D3DXPC_MATRIX_ROWS)
            return D3DERR_INVALIDCALL;
        // Components the parameter lacks read as 0: a float2 of (1, 2) gives (1, 2, 0, 0).
        float v[4] = {};
        for (UINT i = 0; i < std::min<UINT>(p->Components(), 4); ++i)
            v[i] = p->type.type == D3DXPT_FLOAT ? p->floats[i] : static_cast<float>(p->ints[i]);
        *pVector = {v[0], v[1], v[2], v[3]};
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DMATRIX* pMatrix) override
    {
        if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectSetMatrix); forced != D3D_OK)
            return forced;
        EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pMatrix == nullptr || p->type.parameterClass != D3DXPC_MATRIX_ROWS ||
            (p->flags & D3DX_PARAMETER_ANNOTATION) != 0)
            return D3DERR_INVALIDCALL;
        // Copies 16 consecutive floats, row after row, which is the order Upload hands to GL.
        Store(*p, &pMatrix->m[0][0], kMaxComponents);
        return D3D_OK;
    }
    HRESULT GetMatrix(D3DXHANDLE hParameter, D3DMATRIX* pMatrix) override
    {
        const EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || pMatrix == nullptr || p->type.parameterClass != D3DXPC_MATRIX_ROWS)
            return D3DERR_INVALIDCALL;
        std::memcpy(&pMatrix->m[0][0], p->floats, sizeof(p->floats));
        return D3D_OK;
    }
    HRESULT GetString(D3DXHANDLE hParameter, LPCSTR* ppString) override
    {
        const EffectParameter* p = AsParameter(hParameter);
        if (p == nullptr || ppString == nullptr || p->type.type != D3DXPT_STRING)
            return D3DERR_INVALIDCALL;
        *ppString = p->text.c_str();
        return D3D_OK;
    }
    HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override
    {
        if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectSetTexture); forced != D3D_OK)
            return forced;
        EffectParameter* p = AsParameter(hParameter);
        if (p == nullptr || p->type.parameterClass != D3DXPC_OBJECT || p->type.type == D3DXPT_STRING ||
            (p->flags & D3DX_PARAMETER_ANNOTATION) != 0)
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is released, so that setting the same
        // texture again cannot drop its last reference in between.
        if (pTexture != nullptr)
            pTexture->AddRef();
        if (p->texture != nullptr)
            p->texture->Release();
        p->texture = pTexture;
        ++p->serial;
        return D3D_OK;
    }
    HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) override
    {
        const EffectParameter* p = AsParameter(hParameter);
        if (p == nullptr || ppTexture == nullptr || p->type.parameterClass != D3DXPC_OBJECT)
            return D3DERR_INVALIDCALL;
        *ppTexture = p->texture;
        // The caller receives a reference of its own and must release it. With no texture set the
        // call succeeds and gives null.
        if (p->texture != nullptr)
            p->texture->AddRef();
        return D3D_OK;
    }

    HRESULT SetTechnique(D3DXHANDLE hTechnique) override
    {
        EffectTechnique* t = AsTechnique(hTechnique);
        // Refused between Begin and End: Begin saved the states of the current technique only, and
        // BeginPass takes its passes from m_pTechnique.
        if (t == nullptr || m_InBegin)
            return D3DERR_INVALIDCALL;
        m_pTechnique = t;
        return D3D_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override { return m_pTechnique; }
    HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override;

    HRESULT Begin(UINT* pPasses, DWORD Flags) override;
    HRESULT BeginPass(UINT Pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (ppDevice == nullptr)
            return D3DERR_INVALIDCALL;
        // The returned pointer carries a reference that the caller must release.
        m_Device.AddRef();
        *ppDevice = &m_Device;
        return D3D_OK;
    }
    // GL programs and the values they hold live through a device reset: nothing to give up or rebuild.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override
    {
        // Marks all leaves of all passes as not sent, so the next Upload of each pass sends its
        // values anew.
        for (auto& technique : m_Techniques)
            for (auto& pass : technique->passes)
                std::fill(pass->sent.begin(), pass->sent.end(), 0u);
        return D3D_OK;
    }

private:
    static bool EqualNoCase(const std::string& a, const char* b)
    {
        // The lengths are compared first, so the loop never reads past the end of b.
        const size_t n = std::strlen(b);
        if (a.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            // Folds the ASCII letters alone ('A' 65 becomes 'a' 97), so the result does not depend
            // on the locale.
            const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
            if (fold(a[i]) != fold(b[i]))
                return false;
        }
        return true;
    }

    // The address is looked up before it is dereferenced, so null or a pointer this effect did not
    // hand out gives null and is never touched. The dynamic_cast then turns away handles of the
    // wrong kind, such as a pass given where a parameter is expected.
    EffectParameter* AsParameter(D3DXHANDLE h) const
    {
        return m_Handles.count(h) != 0 ? dynamic_cast<EffectParameter*>(const_cast<D3DXHANDLE_OBJECT*>(h)) : nullptr;
    }
    // Also turns away whole arrays, structures and textures, which have no number of their own to
    // set or get.
    EffectParameter* AsValue(D3DXHANDLE h) const
    {
        EffectParameter* p = AsParameter(h);
        return p != nullptr && p->IsValue() ? p : nullptr;
    }
    EffectTechnique* AsTechnique(D3DXHANDLE h) const
    {
        return m_Handles.count(h) != 0 ? dynamic_cast<EffectTechnique*>(const_cast<D3DXHANDLE_OBJECT*>(h)) : nullptr;
    }
    EffectPass* AsPass(D3DXHANDLE h) const
    {
        return m_Handles.count(h) != 0 ? dynamic_cast<EffectPass*>(const_cast<D3DXHANDLE_OBJECT*>(h)) : nullptr;
    }
    const std::vector<std::unique_ptr<EffectParameter>>& ChildrenOf(D3DXHANDLE h) const
    {
        // The function returns a reference, so an unknown handle needs an empty list that outlives
        // the call.
        static const std::vector<std::unique_ptr<EffectParameter>> kNone;
        const EffectParameter* p = AsParameter(h);
        return p != nullptr ? p->children : kNone;
    }
    // Tries the three kinds in turn; a handle that is none of them gives null, unlike a known
    // object without annotations, which gives an empty list.
    const std::vector<std::unique_ptr<EffectParameter>>* AnnotationsOf(D3DXHANDLE h) const
    {
        if (const EffectParameter* p = AsParameter(h))
            return &p->annotations;
        if (const EffectTechnique* t = AsTechnique(h))
            return &t->annotations;
        if (const EffectPass* p = AsPass(h))
            return &p->annotations;
        return nullptr;
    }

    // The common end of SetBool, SetInt and SetFloat. It writes component 0 and leaves the others
    // as they were. The caller supplies the value in both forms, so no conversion by type is
    // needed here.
    HRESULT SetScalar(D3D9CALL call, D3DXHANDLE hParameter, float f, int32_t n)
    {
        if (HRESULT forced = m_Device.Enter(call); forced != D3D_OK)
            return forced;
        EffectParameter* p = AsValue(hParameter);
        if (p == nullptr || (p->flags & D3DX_PARAMETER_ANNOTATION) != 0)
            return D3DERR_INVALIDCALL;
        p->floats[0] = f;
        p->ints[0] = n;
        ++p->serial;
        return D3D_OK;
    }
    // The count is capped at the array size, and the serial rises once for the whole value, so a
    // matrix is sent as one change.
    static void Store(EffectParameter& p, const float* values, UINT count)
    {
        for (UINT i = 0; i < count && i < kMaxComponents; ++i)
        {
            p.floats[i] = values[i];
            p.ints[i] = ToInt(values[i]);
        }
        ++p.serial;
    }

    // An object that is handed out as a handle must pass through here, or the As functions will
    // refuse it.
    void Register(D3DXHANDLE_OBJECT* object) { m_Handles.insert(object); }
    std::unique_ptr<EffectParameter> MakeParameter(const std::string& name, const std::string& semantic,
                                                   const Type& type, UINT elements, const std::string& uniform,
                                                   const std::vector<Annotation>& annotations);
    bool AssignSamplers(std::string& error);
    GLuint CompileStage(GLenum kind, const std::string& source, const std::string& what, std::string& error);
    bool LinkPass(EffectPass& pass, std::string& error);
    std::string StageSource(const Shader& shader, bool hasVertexShader) const;
    void Upload(EffectPass& pass);
    void ApplyAssignments(const EffectPass& pass);

    // One device state as Begin found it. For a texture the pointer is used and holds the
    // reference GetTexture added, which End releases; for the other targets value is used.
    struct SavedState
    {
        Target target;
        DWORD stage;
        DWORD state;
        DWORD value;
        IDirect3DBaseTexture9* texture;
    };

    std::atomic<ULONG> m_References{1};
    D3D9Device& m_Device;
    Description m_Description;
    // In the order of the description's parameters: a texture assignment names its parameter by
    // index into this list.
    std::vector<std::unique_ptr<EffectParameter>> m_Parameters;
    std::vector<std::unique_ptr<EffectTechnique>> m_Techniques;
    // Not owned. The pointers stay valid because each parameter is its own heap object, wherever
    // its unique_ptr moves.
    std::vector<EffectParameter*> m_Leaves;
    std::vector<EffectParameter*> m_Textures;
    // The addresses of all objects a caller may hold as handles.
    std::unordered_set<const D3DXHANDLE_OBJECT*> m_Handles;
    EffectTechnique* m_pTechnique = nullptr;
    // Set between BeginPass and EndPass or End, null otherwise.
    EffectPass* m_pPass = nullptr;
    bool m_InBegin = false;
    std::vector<SavedState> m_Saved;
};

// Builds a parameter with everything below it and derives the GLSL name on the way down. An array
// lights of 2 structures with members colour and range yields four leaves: lights[0].colour,
// lights[0].range, lights[1].colour and lights[1].range. These names must match the declarations
// StageSource writes, since LinkPass looks the uniforms up by them.
std::unique_ptr<EffectParameter> D3DX9Effect::MakeParameter(const std::string& name, const std::string& semantic,
                                                            const Type& type, UINT elements, const std::string& uniform,
                                                            const std::vector<Annotation>& annotations)
{
    auto p = std::make_unique<EffectParameter>();
    p->name = name;
    p->semantic = semantic;
    p->type = type;
    p->elements = elements;
    p->uniform = uniform;
    p->annotations = MakeAnnotations(annotations);
    for (auto& a : p->annotations)
        Register(a.get());
    Register(p.get());
    if (elements > 0)
    {
        // The elements get a count of 0, which ends the array level of the recursion. The
        // annotations stay with the array.
        for (UINT i = 0; i < elements; ++i)
            p->children.push_back(MakeParameter(name, semantic, type, 0, uniform + "[" + std::to_string(i) + "]", {}));
        return p;
    }
    if (type.parameterClass == D3DXPC_STRUCT)
    {
        for (const Member& m : m_Description.structures[static_cast<size_t>(type.structure)].members)
            p->children.push_back(MakeParameter(m.name, m.semantic, m.type, 0, uniform + "." + m.name, m.annotations));
        return p;
    }
    if (p->IsValue())
    {
        // The index is taken before the push, so it is the position the parameter is about to get.
        p->leaf = static_cast<int>(m_Leaves.size());
        m_Leaves.push_back(p.get());
    }
    else if (type.parameterClass == D3DXPC_OBJECT)
    {
        m_Textures.push_back(p.get());
    }
    return p;
}

// A texture's sampler is the stage its "Index" annotation names, else the lowest stage no other texture takes.
bool D3DX9Effect::AssignSamplers(std::string& error)
{
    bool used[D3D9_MAX_PIXEL_SAMPLERS] = {};
    // Explicit indices are settled in a pass of their own, so that a texture without one cannot
    // take a sampler that a later texture names. With A unmarked and B marked 0, B gets 0 and A
    // gets 1.
    for (EffectParameter* t : m_Textures)
        for (const auto& a : t->annotations)
            if (a->name == "Index" && a->type.type == D3DXPT_INT && a->ints[0] >= 0 &&
                a->ints[0] < static_cast<int32_t>(D3D9_MAX_PIXEL_SAMPLERS))
            {
                // An index that is out of range does not reach this point; its texture is treated
                // as one without an index and gets a free sampler below.
                if (used[a->ints[0]])
                {
                    error = "effect: two textures take sampler " + std::to_string(a->ints[0]);
                    return false;
                }
                t->stage = a->ints[0];
                used[t->stage] = true;
            }
    for (EffectParameter* t : m_Textures)
    {
        if (t->stage >= 0)
            continue;
        // The test of t->stage ends the search at the first free sampler.
        for (int stage = 0; stage < static_cast<int>(D3D9_MAX_PIXEL_SAMPLERS) && t->stage < 0; ++stage)
            if (!used[stage])
            {
                t->stage = stage;
                used[stage] = true;
            }
        if (t->stage < 0)
        {
            error = "effect: more textures than samplers";
            return false;
        }
    }
    return true;
}

// The body's own main, renamed so that a wrapper can run after it; npos when there is none.
size_t FindMain(const std::string& body)
{
    // The cast matters: isalnum is undefined for negative char values.
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Looks for main as a whole word followed by an opening parenthesis. In "domain(" the letter
    // before rules it out, in "mainColour" the letter after it; "main (" is accepted because white
    // space is skipped.
    for (size_t at = body.find("main"); at != std::string::npos; at = body.find("main", at + 4))
    {
        if (at > 0 && isName(body[at - 1]))
            continue;
        size_t next = at + 4;
        while (next < body.size() && std::isspace(static_cast<unsigned char>(body[next])))
            ++next;
        if (next < body.size() && body[next] == '(')
            return at;
    }
    return std::string::npos;
}

// Assembles the GLSL of one stage: version, structures, uniforms, shared code, then the shader's
// body. The order is needed, as uniforms use the structures and the code may use both. Each stage
// declares all the effect's parameters; those a program does not use have no location after
// linking and are skipped in Upload.
std::string D3DX9Effect::StageSource(const Shader& shader, bool hasVertexShader) const
{
    // GLSL requires the version before any other statement. Version 1.20 still has the built-ins
    // used below, such as gl_FragColor and gl_Fog.
    std::string source = "#version 120\n";
    for (const Structure& s : m_Description.structures)
    {
        source += "struct " + s.name + " {\n";
        for (const Member& m : s.members)
            source += "    " + m.type.glsl + " " + m.name + ";\n";
        source += "};\n";
    }
    for (const Parameter& p : m_Description.parameters)
    {
        source += "uniform " + p.type.glsl + " " + p.name;
        if (p.elements > 0)
            source += "[" + std::to_string(p.elements) + "]";
        source += ";\n";
    }
    source += m_Description.sharedCode;
    source += "\n";
    // Below pixel shader 3.0 fog is blended after the shader while FogEnable is set, as Direct3D's fog unit does: by
    // the vertex shader's fog factor (1 clear, 0 fogged), or by the fixed vertex stage's distance.
    const size_t main =
        shader.isVertex || shader.version >= D3DPS_VERSION(3, 0) ? std::string::npos : FindMain(shader.body);
    // Vertex shaders, pixel shaders from 3.0 on and bodies without a main of their own are used as
    // they are.
    if (main == std::string::npos)
        return source + shader.body + "\n";
    // Declared in wrapped pixel shaders alone, so LinkPass finds no location, and stores -1, for
    // the other passes.
    source += "uniform bool d3dx_FogEnable;\n";
    // Cuts out the four letters of main: "void main()" becomes "void d3dx_main()", and the main
    // written next calls it.
    source += shader.body.substr(0, main) + "d3dx_main" + shader.body.substr(main + 4) + "\n";
    source += "void main()\n{\n    d3dx_main();\n    if (d3dx_FogEnable)\n    {\n";
    // A vertex shader writes the finished factor. The fixed stage leaves a distance, and
    // gl_Fog.scale is 1 / (end - start): with start 10, end 110 and distance 60 the factor is 50 /
    // 100 = 0.5, half fog.
    source += hasVertexShader ? "        float fog = gl_FogFragCoord;\n"
                              : "        float fog = (gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale;\n";
    // A factor of 1 keeps the shader's colour and 0 gives the fog colour. Alpha is not touched, so
    // blending and alpha tests see what the shader wrote.
    source += "        gl_FragColor.rgb = mix(gl_Fog.color.rgb, gl_FragColor.rgb, clamp(fog, 0.0, 1.0));\n";
    source += "    }\n}\n";
    return source;
}

// Returns a shader object the caller must delete, or 0 with the driver's log in error. A GL
// context must be current.
GLuint D3DX9Effect::CompileStage(GLenum kind, const std::string& source, const std::string& what, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    error = "effect: " + what + " does not compile: " + log;
    glDeleteShader(shader);
    return 0;
}

// Compiles and links the pass's stages and looks up what Upload needs later. m_Leaves must be
// complete and the samplers assigned by now, because the locations are stored per leaf and the
// sampler numbers are written into the program here.
bool D3DX9Effect::LinkPass(EffectPass& pass, std::string& error)
{
    const Pass& source = *pass.source;
    // A pass without shaders is valid: its program stays 0 and it consists of state assignments.
    if (source.vertexShader < 0 && source.pixelShader < 0)
        return true;
    GLuint stages[2] = {};
    if (source.vertexShader >= 0)
    {
        const Shader& s = m_Description.shaders[static_cast<size_t>(source.vertexShader)];
        stages[0] = CompileStage(GL_VERTEX_SHADER, StageSource(s, true), "vertex shader '" + s.name + "'", error);
        if (stages[0] == 0)
            return false;
    }
    if (source.pixelShader >= 0)
    {
        const Shader& s = m_Description.shaders[static_cast<size_t>(source.pixelShader)];
        stages[1] = CompileStage(GL_FRAGMENT_SHADER, StageSource(s, source.vertexShader >= 0),
                                 "pixel shader '" + s.name + "'", error);
        if (stages[1] == 0)
        {
            // The vertex stage has already compiled and is attached to nothing yet, so it must be
            // deleted here.
            if (stages[0] != 0)
                glDeleteShader(stages[0]);
            return false;
        }
    }
    pass.program = glCreateProgram();
    for (GLuint stage : stages)
        if (stage != 0)
            glAttachShader(pass.program, stage);
    glLinkProgram(pass.program);
    // GL merely marks an attached shader for deletion and frees it along with the program, so the
    // stages need no further care on any path.
    for (GLuint stage : stages)
        if (stage != 0)
            glDeleteShader(stage);
    GLint linked = GL_FALSE;
    glGetProgramiv(pass.program, GL_LINK_STATUS, &linked);
    // The failed program is left in pass.program; Build stores the pass even so, and the effect's
    // destructor deletes it.
    if (linked != GL_TRUE)
    {
        char log[2048] = {};
        glGetProgramInfoLog(pass.program, sizeof(log) - 1, nullptr, log);
        error = "effect: pass '" + pass.name + "' does not link: " + log;
        return false;
    }
    // A uniform the linker dropped has location -1, which Upload skips.
    pass.locations.resize(m_Leaves.size(), -1);
    pass.sent.assign(m_Leaves.size(), 0);
    for (size_t i = 0; i < m_Leaves.size(); ++i)
        pass.locations[i] = glGetUniformLocation(pass.program, m_Leaves[i]->uniform.c_str());
    pass.fogEnable = glGetUniformLocation(pass.program, "d3dx_FogEnable");
    // glUniform calls write to the program in use. Sampler numbers do not change after Build, so
    // they are written once here and not in Upload.
    glUseProgram(pass.program);
    for (EffectParameter* t : m_Textures)
    {
        const GLint location = glGetUniformLocation(pass.program, t->uniform.c_str());
        // The program does not read this texture. Leaving it out of samplers keeps Upload from
        // binding it and Begin from saving its stage for this pass.
        if (location < 0)
            continue;
        glUniform1i(location, t->stage);
        pass.samplers.push_back(t);
    }
    glUseProgram(0);
    return true;
}

// Parameters come first, since they fill m_Leaves and m_Textures; then the samplers; then the
// techniques, whose passes are linked against both. False leaves a partly built effect that can do
// nothing but be released.
bool D3DX9Effect::Build(std::string& error)
{
    for (const Parameter& p : m_Description.parameters)
    {
        if (p.type.parameterClass == D3DXPC_OBJECT && p.elements > 0)
        {
            error = "effect: texture '" + p.name + "' cannot be an array";
            return false;
        }
        auto parameter = MakeParameter(p.name, p.semantic, p.type, p.elements, p.name, p.annotations);
        // There must be no more than kMaxComponents initial values, the length of both arrays. The
        // serial stays at 1 while sent starts at 0, so these values go out with the first Upload.
        for (size_t i = 0; i < p.initial.size(); ++i)
        {
            parameter->floats[i] = p.initial[i];
            parameter->ints[i] = ToInt(p.initial[i]);
        }
        m_Parameters.push_back(std::move(parameter));
    }
    // If the samplers failed, error already says why; otherwise the context was missing and the
    // text is filled in here. Both branches yield false.
    if (!AssignSamplers(error) || !m_Device.MakeCurrent())
        return error.empty() ? (error = "effect: the device has no GL context", false) : false;
    for (const Technique& t : m_Description.techniques)
    {
        auto technique = std::make_unique<EffectTechnique>();
        technique->name = t.name;
        technique->annotations = MakeAnnotations(t.annotations);
        for (auto& a : technique->annotations)
            Register(a.get());
        Register(technique.get());
        for (const Pass& source : t.passes)
        {
            auto pass = std::make_unique<EffectPass>();
            pass->name = source.name;
            // A pointer into m_Description, not to a copy; the loops go by reference for this
            // reason.
            pass->source = &source;
            pass->annotations = MakeAnnotations(source.annotations);
            for (auto& a : pass->annotations)
                Register(a.get());
            Register(pass.get());
            if (source.vertexShader >= 0)
                pass->vertexTokens = ShaderTokens(m_Description.shaders[static_cast<size_t>(source.vertexShader)]);
            if (source.pixelShader >= 0)
                pass->pixelTokens = ShaderTokens(m_Description.shaders[static_cast<size_t>(source.pixelShader)]);
            const bool linked = LinkPass(*pass, error);
            // Stored before the result is checked, so that the destructor finds and deletes the
            // program of a pass that did not link.
            technique->passes.push_back(std::move(pass));
            if (!linked)
            {
                // Kept for the same reason: programs of its earlier passes must be deleted too.
                m_Techniques.push_back(std::move(technique));
                return false;
            }
        }
        m_Techniques.push_back(std::move(technique));
    }
    return true;
}

// Linking was settled at creation, so what remains is to compare shader versions with the device's
// limits. The major version sits above the minor one in the token, so a plain comparison orders
// them: 3.0 (0x0300 in the low word) exceeds 2.0 (0x0200).
HRESULT D3DX9Effect::ValidateTechnique(D3DXHANDLE hTechnique)
{
    const EffectTechnique* t = AsTechnique(hTechnique);
    if (t == nullptr)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps = {};
    m_Device.GetDeviceCaps(&caps);
    for (const auto& pass : t->passes)
    {
        if (!pass->vertexTokens.empty() && pass->vertexTokens[0] > caps.VertexShaderVersion)
            return D3DERR_INVALIDCALL;
        if (!pass->pixelTokens.empty() && pass->pixelTokens[0] > caps.PixelShaderVersion)
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Every state the technique's passes assign, as the device holds it now.
HRESULT D3DX9Effect::Begin(UINT* pPasses, DWORD)
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectBegin); forced != D3D_OK)
        return forced;
    // A second Begin before End is refused; it would discard the saved states and the texture
    // references in them.
    if (pPasses == nullptr || m_pTechnique == nullptr || m_InBegin)
        return D3DERR_INVALIDCALL;
    m_Saved.clear();
    // Several passes may assign the same state. One entry is enough, as nothing has been changed
    // yet and a second read would give the same value.
    const auto saved = [this](Target target, DWORD stage, DWORD state)
    {
        for (const SavedState& s : m_Saved)
            if (s.target == target && s.stage == stage && s.state == state)
                return true;
        return false;
    };
    for (const auto& pass : m_pTechnique->passes)
    {
        // Shader assignments are skipped because the device does not hold them as states: End
        // takes the program away with SetEffectProgram(0).
        for (const Assignment& a : pass->source->assignments)
        {
            if (a.target == Target::VertexShader || a.target == Target::PixelShader ||
                saved(a.target, a.stage, a.state))
                continue;
            SavedState s = {a.target, a.stage, a.state, 0, nullptr};
            if (a.target == Target::RenderState)
                m_Device.GetRenderState(static_cast<D3DRENDERSTATETYPE>(a.state), &s.value);
            else if (a.target == Target::SamplerState)
                m_Device.GetSamplerState(a.stage, static_cast<D3DSAMPLERSTATETYPE>(a.state), &s.value);
            else if (a.target == Target::StageState)
                m_Device.GetTextureStageState(a.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(a.state), &s.value);
            else
                m_Device.GetTexture(a.stage, &s.texture);
            m_Saved.push_back(s);
        }
        // Upload binds these textures without any assignment in the pass, so their stages have to
        // be saved as well.
        for (const EffectParameter* t : pass->samplers)
        {
            if (saved(Target::Texture, static_cast<DWORD>(t->stage), 0))
                continue;
            SavedState s = {Target::Texture, static_cast<DWORD>(t->stage), 0, 0, nullptr};
            m_Device.GetTexture(s.stage, &s.texture);
            m_Saved.push_back(s);
        }
    }
    // Set after everything is saved; from here on BeginPass and End are accepted and SetTechnique
    // is refused.
    m_InBegin = true;
    *pPasses = static_cast<UINT>(m_pTechnique->passes.size());
    return D3D_OK;
}

void D3DX9Effect::ApplyAssignments(const EffectPass& pass)
{
    for (const Assignment& a : pass.source->assignments)
    {
        switch (a.target)
        {
        case Target::RenderState:
            m_Device.SetRenderState(static_cast<D3DRENDERSTATETYPE>(a.state), a.value);
            break;
        case Target::SamplerState:
            m_Device.SetSamplerState(a.stage, static_cast<D3DSAMPLERSTATETYPE>(a.state), a.value);
            break;
        case Target::StageState:
            m_Device.SetTextureStageState(a.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(a.state), a.value);
            break;
        case Target::Texture:
            // Reads the parameter's texture at this moment. A negative reference stands for no
            // texture and unbinds the stage.
            m_Device.SetTexture(a.stage,
                                a.reference >= 0 ? m_Parameters[static_cast<size_t>(a.reference)]->texture : nullptr);
            break;
        // Nothing to do: LinkPass has built these into the pass's program.
        case Target::VertexShader:
        case Target::PixelShader:
            break;
        }
    }
}

// Sends what the pass's program has not been sent yet, and binds its samplers' textures.
void D3DX9Effect::Upload(EffectPass& pass)
{
    // Textures are bound at each call, without a look at serials, since other code may have
    // changed the device's stages meanwhile.
    for (const EffectParameter* t : pass.samplers)
        m_Device.SetTexture(static_cast<DWORD>(t->stage), t->texture);
    if (pass.program == 0 || !m_Device.MakeCurrent())
        return;
    // The glUniform calls below need the pass's program in use.
    glUseProgram(pass.program);
    if (pass.fogEnable >= 0)
    {
        // Read from the device each time and not tracked by serial, so a FogEnable changed inside
        // the pass takes effect at the next CommitChanges.
        DWORD fog = FALSE;
        m_Device.GetRenderState(D3DRS_FOGENABLE, &fog);
        glUniform1i(pass.fogEnable, fog != FALSE ? 1 : 0);
    }
    for (size_t i = 0; i < m_Leaves.size(); ++i)
    {
        const EffectParameter& p = *m_Leaves[i];
        const GLint location = pass.locations[i];
        // With a serial of 3 and 2 noted for this pass, the value is sent and 3 noted. Another
        // pass that uses the same parameter keeps its own note and still sends it when its turn
        // comes.
        if (location < 0 || pass.sent[i] == p.serial)
            continue;
        pass.sent[i] = p.serial;
        if (p.type.type != D3DXPT_FLOAT)
        {
            // A bool is reduced to 0 or 1; an int goes out as stored.
            glUniform1i(location, p.type.type == D3DXPT_BOOL ? (p.ints[0] != 0) : p.ints[0]);
            continue;
        }
        // The number of components picks the GL call, which has to fit the uniform's declared
        // type.
        switch (p.Components())
        {
        case 1:
            glUniform1f(location, p.floats[0]);
            break;
        case 2:
            glUniform2fv(location, 1, p.floats);
            break;
        case 3:
            glUniform3fv(location, 1, p.floats);
            break;
        case 4:
            glUniform4fv(location, 1, p.floats);
            break;
        default:
            // GL reads the rows of a row-vector matrix as columns: the same matrix for a column vector.
            glUniformMatrix4fv(location, 1, GL_FALSE, p.floats);
            break;
        }
    }
}

HRESULT D3DX9Effect::BeginPass(UINT Pass)
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectBeginPass); forced != D3D_OK)
        return forced;
    // Passes do not nest: the one before must be closed with EndPass first.
    if (!m_InBegin || m_pPass != nullptr || Pass >= m_pTechnique->passes.size())
        return D3DERR_INVALIDCALL;
    m_pPass = m_pTechnique->passes[Pass].get();
    // The assignments come before Upload for two reasons: Upload reads the FogEnable the pass may
    // just have set, and the textures of its samplers must win over a texture assigned to the same
    // stage.
    ApplyAssignments(*m_pPass);
    m_Device.SetEffectProgram(m_pPass->program);
    Upload(*m_pPass);
    return D3D_OK;
}

HRESULT D3DX9Effect::CommitChanges()
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectCommitChanges); forced != D3D_OK)
        return forced;
    if (m_pPass == nullptr)
        return D3DERR_INVALIDCALL;
    // Sends changed values and binds the textures again. The pass's state assignments are not
    // repeated, so a render state the caller changed inside the pass stays changed.
    Upload(*m_pPass);
    return D3D_OK;
}

HRESULT D3DX9Effect::EndPass()
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectEndPass); forced != D3D_OK)
        return forced;
    if (m_pPass == nullptr)
        return D3DERR_INVALIDCALL;
    m_pPass = nullptr;
    // Takes the pass's program away. Its render, sampler and stage states stay in force until End
    // restores them.
    m_Device.SetEffectProgram(0);
    return D3D_OK;
}

HRESULT D3DX9Effect::End()
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_EffectEnd); forced != D3D_OK)
        return forced;
    if (!m_InBegin)
        return D3DERR_INVALIDCALL;
    // Also closes a pass that was left open, so an End without EndPass does not leave the effect's
    // program in place.
    m_pPass = nullptr;
    m_Device.SetEffectProgram(0);
    for (auto s = m_Saved.rbegin(); s != m_Saved.rend(); ++s)
    {
        if (s->target == Target::RenderState)
            m_Device.SetRenderState(static_cast<D3DRENDERSTATETYPE>(s->state), s->value);
        else if (s->target == Target::SamplerState)
            m_Device.SetSamplerState(s->stage, static_cast<D3DSAMPLERSTATETYPE>(s->state), s->value);
        else if (s->target == Target::StageState)
            m_Device.SetTextureStageState(s->stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s->state), s->value);
        else
        {
            // The reference taken in Begin is given back only after the device has been handed the
            // texture, so the texture is sure to be alive during the call.
            m_Device.SetTexture(s->stage, s->texture);
            if (s->texture != nullptr)
                s->texture->Release();
        }
    }
    m_Saved.clear();
    m_InBegin = false;
    return D3D_OK;
}

// The buffer is made with one reference, which passes to the caller. A caller that gave no place
// for it still gets the text in the debug output.
void Report(const std::string& message, ID3DXBuffer** ppCompilationErrors)
{
    OutputDebugStringA((message + "\n").c_str());
    if (ppCompilationErrors != nullptr)
        *ppCompilationErrors = new D3DX9ErrorBuffer(message);
}
} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO*,
                         ID3DXInclude* pInclude, DWORD, ID3DXEffectPool*, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors)
{
    // Cleared before any check, so that the caller finds null in both after an early failure and
    // does not release a stale pointer.
    if (ppEffect != nullptr)
        *ppEffect = nullptr;
    if (ppCompilationErrors != nullptr)
        *ppCompilationErrors = nullptr;
    // The effect works with this layer's own device class. A null device or a foreign
    // implementation of the interface gives null and is refused below.
    auto* device = dynamic_cast<D3D9Device*>(pDevice);
    if (device == nullptr || pSrcData == nullptr || SrcDataLen == 0 || ppEffect == nullptr)
        return D3DERR_INVALIDCALL;
    Description description;
    std::string error;
    // A parse failure is found before any effect or GL object exists, so there is nothing to undo.
    if (!Parse(static_cast<const char*>(pSrcData), SrcDataLen, pInclude, description, error))
    {
        Report(error, ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    auto* effect = new D3DX9Effect(*device, std::move(description));
    if (!effect->Build(error))
    {
        // Drops the sole reference, and the destructor then deletes the programs linked so far and
        // returns the device reference. The text in error is a local of this function and survives
        // for the report.
        effect->Release();
        Report(error, ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    *ppEffect = effect;
    return D3D_OK;
}

DWORD D3DXGetShaderVersion(const DWORD* pFunction)
{
    return pFunction != nullptr ? pFunction[0] : 0;
}

// Reads tokens as ShaderTokens lays them out: the input count at index 1, then usage and index
// pairs from index 2, so input 1 is at 4 and 5.
HRESULT D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount)
{
    if (pFunction == nullptr || pCount == nullptr)
        return D3DERR_INVALIDCALL;
    const UINT count = pFunction[1];
    // With an array given, pCount holds its capacity on entry. On return it holds the full count,
    // even if fewer were copied: 3 inputs and room for 2 copies 2 and reports 3. With a null array
    // the value on entry is not used, so a caller can ask for the size first.
    if (pSemantics != nullptr)
        for (UINT i = 0; i < count && i < *pCount; ++i)
            pSemantics[i] = {pFunction[2 + i * 2], pFunction[3 + i * 2]};
    *pCount = count;
    return D3D_OK;
}
