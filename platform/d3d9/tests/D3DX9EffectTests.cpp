/*
 * Effect source text is compiled by D3DXCreateEffect on the test device, and the resulting effect
 * object is then questioned, fed with values or used to draw. EffectFixture holds the one effect
 * of a test: Create replaces it and keeps the compiler's message, and TearDown releases it before
 * the device goes. The tests cover what the effect reports about itself, which values it accepts,
 * how includes and broken source are handled, and which device states a technique changes and puts
 * back. Drawing follows a strict order: SetTechnique, Begin, BeginPass, draw calls, EndPass, End.
 * Pixels are read back afterwards and compared without their alpha.
 */
#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/D3DX9Effect.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using D3D9Test::DeviceFixture;

namespace
{
// Hands out included files from a table, and counts what it gave and got back.
class TableInclude : public ID3DXInclude
{
public:
    // The name is looked up exactly as it stands in the include line, with no regard to the
    // including file. The caller gets a pointer into the string held by the map, not a copy, so
    // that entry must stay unchanged until the compiler is done with it. A name that is not in the
    // table fails before anything is counted.
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR pFileName, LPCVOID, LPCVOID* ppData, UINT* pBytes) override
    {
        const auto found = files.find(pFileName);
        if (found == files.end())
            return E_FAIL;
        *ppData = found->second.data();
        *pBytes = static_cast<UINT>(found->second.size());
        ++opened;
        return S_OK;
    }
    // There is nothing to free, since the text still belongs to the map; the call only leaves a
    // trace for the tests to compare.
    HRESULT Close(LPCVOID) override
    {
        ++closed;
        return S_OK;
    }

    // File text by include name. Adding an entry later does not move the others, because map nodes
    // stay where they are.
    std::map<std::string, std::string> files;
    // Both counters run on over every Create that shares this handler, so a test that compares
    // them with fixed numbers must do so before it compiles again.
    int opened = 0;
    int closed = 0;
};

// A screen quad coloured by a tint parameter; the second technique runs two passes and culls.
const char* const kTintEffect = R"(
// Colours the geometry with a tint.
float4x4 WorldViewProjection : WorldViewProjection;
float4 Tint : Diffuse < string Object = "Material"; > = { 1, 0, 0, 1 };
float Scale = 0.5;
struct Light { float4 Position : Position; float4 Diffuse : Diffuse; float Range : Range; };
Light Lights[2] < string Object = "PointLight"; >;
texture Detail < int Index = 3; >;
texture Base;

vertex_shader Transform : vs_2_0 (POSITION, COLOR0, TEXCOORD0)
{
    void main() { gl_Position = WorldViewProjection * gl_Vertex; gl_FrontColor = gl_Color; }
}
pixel_shader Flat : ps_2_0
{
    void main() { gl_FragColor = Tint; }
}
technique Simple < int LOD = 2; string Note = "one pass"; >
{
    pass P0 { VertexShader = Transform; PixelShader = Flat; CullMode = None; ZEnable = false; }
}
technique Twice < int LOD = 1; >
{
    pass First { VertexShader = Transform; PixelShader = Flat; AlphaBlendEnable = true; SrcBlend = One;
                 DestBlend = One; MinFilter[3] = Linear; ColorOp[1] = Modulate2x; }
    pass Second < float Weight = 0.25; > { PixelShader = Flat; Texture[2] = Base; }
}
)";

// Takes the values row by row, so a translation sits in the last row, at indexes 12 to 14. The
// array reference rejects a list of more than 16 values at compile time, but a shorter one would
// be filled up with zeros.
D3DMATRIX Matrix(const float (&values)[16])
{
    D3DMATRIX m;
    std::memcpy(&m.m[0][0], values, sizeof(values));
    return m;
}

const D3DMATRIX kIdentity = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

// Owns at most one effect at a time. Parameter, technique and pass handles belong to that effect,
// so they must be fetched again after each Create.
class EffectFixture : public DeviceFixture
{
protected:
    // The effect was created on the base fixture's device, so it goes first. The count of zero
    // also catches a test that left an extra reference behind.
    void TearDown() override
    {
        if (m_pEffect != nullptr)
            EXPECT_EQ(m_pEffect->Release(), 0u);
        DeviceFixture::TearDown();
    }

    // Compiles the source and returns the raw result, so that tests can expect failure as well as
    // success. Without a handler the source has to stand on its own.
    HRESULT Create(const std::string& source, ID3DXInclude* include = nullptr)
    {
        if (m_pEffect != nullptr)
            m_pEffect->Release();
        // Cleared before the call, so that a failed creation leaves null here and neither the
        // tests nor TearDown touch the effect released above.
        m_pEffect = nullptr;
        ID3DXBuffer* errors = nullptr;
        // The length is passed explicitly, so the text is taken by size and not up to a
        // terminator.
        const HRESULT result = D3DXCreateEffect(m_pDevice, source.data(), static_cast<UINT>(source.size()), nullptr,
                                                include, 0, nullptr, &m_pEffect, &errors);
        // A message from an earlier call must not survive into this one, or a test could match the
        // wrong text.
        m_Errors.clear();
        if (errors != nullptr)
        {
            // Copied out as a string, because the buffer that holds the text is released on the
            // next line.
            m_Errors = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        return result;
    }

    ID3DXEffect* m_pEffect = nullptr;
    std::string m_Errors;
};

// Walks the whole tree of the tint effect: parameters with elements and members, then techniques,
// passes and the annotations on each level.
TEST_F(EffectFixture, DescribesParametersTechniquesPassesAndAnnotations)
{
    ASSERT_EQ(Create(kTintEffect), D3D_OK) << m_Errors;
    D3DXEFFECT_DESC effect = {};
    ASSERT_EQ(m_pEffect->GetDesc(&effect), D3D_OK);
    // Counts the top-level variables: the matrix, Tint, Scale, Lights and the two textures. The
    // structure type, the shaders and the members inside Lights do not add to it.
    EXPECT_EQ(effect.Parameters, 6u);
    EXPECT_EQ(effect.Techniques, 2u);

    D3DXPARAMETER_DESC desc = {};
    D3DXHANDLE hTint = m_pEffect->GetParameterByName(nullptr, "Tint");
    ASSERT_EQ(m_pEffect->GetParameterDesc(hTint, &desc), D3D_OK);
    EXPECT_STREQ(desc.Semantic, "Diffuse");
    EXPECT_EQ(desc.Class, D3DXPC_VECTOR);
    EXPECT_EQ(desc.Columns, 4u);
    // The source spells the semantic "Diffuse", so this lookup has to ignore case. It must also
    // return Tint and not the member of Light that carries the same semantic.
    EXPECT_EQ(m_pEffect->GetParameterBySemantic(nullptr, "diffuse"), hTint);
    LPCSTR object = nullptr;
    // An annotation is reached through a handle like a parameter's, so the ordinary value getters
    // read it.
    ASSERT_EQ(m_pEffect->GetString(m_pEffect->GetAnnotationByName(hTint, "Object"), &object), D3D_OK);
    EXPECT_STREQ(object, "Material");
    D3DXVECTOR4 tint = {};
    ASSERT_EQ(m_pEffect->GetVector(hTint, &tint), D3D_OK);
    // No value has been set yet, so this is the initial value { 1, 0, 0, 1 } from the source.
    EXPECT_EQ(tint.x, 1.0f);
    EXPECT_EQ(tint.w, 1.0f);

    // A parameter without a semantic reports none; an array of structures has elements, each with members.
    ASSERT_EQ(m_pEffect->GetParameterDesc(m_pEffect->GetParameterByName(nullptr, "Scale"), &desc), D3D_OK);
    // The pointer itself is null, which differs from an empty string; callers have to test it
    // before comparing text.
    EXPECT_EQ(desc.Semantic, nullptr);
    D3DXHANDLE hLights = m_pEffect->GetParameterByName(nullptr, "Lights");
    ASSERT_EQ(m_pEffect->GetParameterDesc(hLights, &desc), D3D_OK);
    EXPECT_EQ(desc.Class, D3DXPC_STRUCT);
    EXPECT_EQ(desc.Elements, 2u);
    D3DXHANDLE hSecond = m_pEffect->GetParameterElement(hLights, 1);
    ASSERT_EQ(m_pEffect->GetParameterDesc(hSecond, &desc), D3D_OK);
    // One element is no longer an array, so it reports zero elements while still showing the three
    // members of the structure.
    EXPECT_EQ(desc.Elements, 0u);
    EXPECT_EQ(desc.StructMembers, 3u);
    // Elements are numbered 0 and 1, so 2 is the first index past the end and yields a null
    // handle.
    EXPECT_EQ(m_pEffect->GetParameterElement(hLights, 2), nullptr);
    // Member 2 of the second light is the third one declared, Range, a single float.
    ASSERT_EQ(m_pEffect->GetParameterDesc(m_pEffect->GetParameter(hSecond, 2), &desc), D3D_OK);
    EXPECT_STREQ(desc.Semantic, "Range");
    EXPECT_EQ(desc.Class, D3DXPC_SCALAR);
    ASSERT_EQ(m_pEffect->GetParameterDesc(m_pEffect->GetParameterByName(nullptr, "Base"), &desc), D3D_OK);
    EXPECT_EQ(desc.Class, D3DXPC_OBJECT);
    EXPECT_EQ(desc.Type, D3DXPT_TEXTURE);

    D3DXHANDLE hSimple = m_pEffect->GetTechnique(0);
    EXPECT_EQ(m_pEffect->GetTechniqueByName("Simple"), hSimple);
    // Starts at a value the source does not contain, so a getter that reports success without
    // writing would be noticed.
    INT lod = -1;
    ASSERT_EQ(m_pEffect->GetInt(m_pEffect->GetAnnotationByName(hSimple, "LOD"), &lod), D3D_OK);
    EXPECT_EQ(lod, 2);
    D3DXTECHNIQUE_DESC technique = {};
    ASSERT_EQ(m_pEffect->GetTechniqueDesc(m_pEffect->GetTechnique(1), &technique), D3D_OK);
    EXPECT_EQ(technique.Passes, 2u);
    // Annotations are counted per technique: Twice has only LOD, while Simple also has Note.
    EXPECT_EQ(technique.Annotations, 1u);

    // The first pass reads position, colour and one coordinate set; the second has no vertex shader.
    D3DXPASS_DESC pass = {};
    ASSERT_EQ(m_pEffect->GetPassDesc(m_pEffect->GetPass(hSimple, 0), &pass), D3D_OK);
    ASSERT_NE(pass.pVertexShaderFunction, nullptr);
    EXPECT_EQ(D3DXGetShaderVersion(pass.pVertexShaderFunction), D3DVS_VERSION(2, 0));
    EXPECT_EQ(D3DXGetShaderVersion(pass.pPixelShaderFunction), D3DPS_VERSION(2, 0));
    D3DXSEMANTIC inputs[MAXD3DDECLLENGTH] = {};
    // Goes in as the room in the array and comes back as the number of inputs found.
    UINT count = MAXD3DDECLLENGTH;
    ASSERT_EQ(D3DXGetShaderInputSemantics(pass.pVertexShaderFunction, inputs, &count), D3D_OK);
    // The shader body never reads a texture coordinate, yet three inputs are expected: they come
    // from the list in the shader's declaration, and the checks below rely on its order.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(inputs[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(inputs[1].Usage, D3DDECLUSAGE_COLOR);
    EXPECT_EQ(inputs[2].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(inputs[2].UsageIndex, 0u);
    D3DXHANDLE hSecondPass = m_pEffect->GetPassByName(m_pEffect->GetTechnique(1), "Second");
    ASSERT_EQ(m_pEffect->GetPassDesc(hSecondPass, &pass), D3D_OK);
    // Second names only a pixel shader, and nothing is carried over from First in its description.
    EXPECT_EQ(pass.pVertexShaderFunction, nullptr);
    float weight = 0.0f;
    ASSERT_EQ(m_pEffect->GetFloat(m_pEffect->GetAnnotationByName(hSecondPass, "Weight"), &weight), D3D_OK);
    EXPECT_EQ(weight, 0.25f);
    EXPECT_EQ(m_pEffect->ValidateTechnique(hSimple), D3D_OK);
}

// Setters must refuse a value whose shape does not fit the parameter, and refuse handles that name
// no parameter, instead of writing somewhere.
TEST_F(EffectFixture, ValuesAreCheckedAgainstTheParameterClass)
{
    ASSERT_EQ(Create(kTintEffect), D3D_OK) << m_Errors;
    D3DXHANDLE hScale = m_pEffect->GetParameterByName(nullptr, "Scale");
    D3DXHANDLE hMatrix = m_pEffect->GetParameterByName(nullptr, "WorldViewProjection");
    const D3DMATRIX identity = kIdentity;
    const D3DXVECTOR4 v = {1, 2, 3, 4};
    EXPECT_EQ(m_pEffect->SetMatrix(hScale, &identity), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pEffect->SetVector(hMatrix, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pEffect->SetTexture(hScale, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pEffect->SetFloat(m_pEffect->GetParameterByName(nullptr, "Lights"), 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pEffect->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    // A handle of another object is no parameter of this effect.
    int stranger = 0;
    // This handle is neither null nor unreadable, so a plain null check would not be enough to
    // turn it away.
    EXPECT_EQ(m_pEffect->SetFloat(reinterpret_cast<D3DXHANDLE>(&stranger), 1.0f), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pEffect->SetMatrix(hMatrix, &identity), D3D_OK);
    D3DMATRIX back = {};
    ASSERT_EQ(m_pEffect->GetMatrix(hMatrix, &back), D3D_OK);
    // Compares bytes, so the matrix has to come back in the same layout it was given, neither
    // transposed nor rounded.
    EXPECT_EQ(std::memcmp(&back, &identity, sizeof(back)), 0);
    // A vector is accepted for a single float, which takes the first component: {1, 2, 3, 4}
    // leaves 1 in Scale, replacing the initial 0.5. The matrix above refuses the same vector.
    ASSERT_EQ(m_pEffect->SetVector(hScale, &v), D3D_OK);
    float scale = 0.0f;
    ASSERT_EQ(m_pEffect->GetFloat(hScale, &scale), D3D_OK);
    EXPECT_EQ(scale, 1.0f);
}

TEST_F(EffectFixture, IncludesComeThroughTheHandlerAndNest)
{
    TableInclude include;
    // The nested include comes before Tint, so the compiler has to return to the rest of this file
    // once inner.fxh is finished.
    include.files["common.fxh"] = "#include \"inner.fxh\"\nfloat4 Tint : Diffuse;\n";
    include.files["inner.fxh"] = "float Scale = 2;\n";
    const std::string source = "#include \"common.fxh\"\n"
                               "pixel_shader Flat { void main() { gl_FragColor = Tint * Scale; } }\n"
                               "technique T < int LOD = 0; > { pass P { PixelShader = Flat; } }\n";
    ASSERT_EQ(Create(source, &include), D3D_OK) << m_Errors;
    EXPECT_NE(m_pEffect->GetParameterByName(nullptr, "Scale"), nullptr);
    EXPECT_NE(m_pEffect->GetParameterByName(nullptr, "Tint"), nullptr);
    // One open for common.fxh and one for inner.fxh, which is requested from inside it.
    EXPECT_EQ(include.opened, 2);
    EXPECT_EQ(include.closed, 2);

    // An include that cannot be found fails the creation and names the file.
    EXPECT_EQ(Create("#include \"missing.fxh\"\n", &include), D3DXERR_INVALIDDATA);
    EXPECT_NE(m_Errors.find("missing.fxh"), std::string::npos) << m_Errors;
    // Includes that include themselves end at the depth limit.
    include.files["loop.fxh"] = "#include \"loop.fxh\"\n";
    EXPECT_EQ(Create("#include \"loop.fxh\"\n", &include), D3DXERR_INVALIDDATA);
    // The number of opens depends on the depth limit, so only the balance is checked: each
    // successful open needs its Close even when creation fails. The missing file above was never
    // opened, so it must not have been closed either.
    EXPECT_EQ(include.opened, include.closed);
}

// Runs a table of broken sources, each with a piece of the message it must produce.
TEST_F(EffectFixture, SourceThatDoesNotCompileFailsWithWhereAndWhat)
{
    // Refers to a shader it does not declare, so compiled alone it is itself one of the cases.
    const std::string technique = "technique T < int LOD = 0; > { pass P { PixelShader = Flat; } }\n";
    // Put in front of the cases about states, so that the pass finds its shader and the state is
    // the only thing left to complain about.
    const std::string flat = "pixel_shader Flat { void main() { gl_FragColor = vec4(1.0); } }\n";
    const struct
    {
        std::string source;
        const char* fragment;
    } cases[] = {
        {"float4 Tint\nfloat Scale;\n", "effect(2): expected ';' before 'float'"},
        {"half4 Tint;\n", "unknown type 'half4'"},
        {technique, "'Flat' is not a declared shader"},
        {flat + "technique T { pass P { PixelShader = Flat; FogMode = Linear; } }\n", "unknown state 'FogMode'"},
        {flat + "technique T { pass P { PixelShader = Flat; CullMode = Sideways; } }\n",
         "'Sideways' is not a value of 'CullMode'"},
        {flat + "technique T { pass P { CullMode[2] = None; } }\n", "takes no index"},
        {"pixel_shader Flat { void main() { gl_FragColor = vec4(1.0); }\n", "a block is not closed"},
        {"vertex_shader V (POSITION, SHININESS) { void main() {} }\n", "unknown vertex input 'SHININESS'"},
        {"pixel_shader Broken { void main() { gl_FragColor = undefinedThing; } }\n" +
             std::string("technique T { pass P { PixelShader = Broken; } }\n"),
         "pixel shader 'Broken' does not compile"},
        {"texture A < int Index = 2; >;\ntexture B < int Index = 2; >;\n", "two textures take sampler 2"},
        {"float Scale;\nfloat Scale;\n", "declared twice"},
        {"technique Empty { }\n", "has no passes"},
        {"float2 Offset = { 1, 2, 3 };\n", "too many initial values"},
        {"string Name = \"a\";\n", "string parameters"},
        {"float Scale = \"unterminated;\n", "expected a number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Create(c.source), D3DXERR_INVALIDDATA) << c.source;
        // A failure must hand out no effect at all, not a half-built one.
        EXPECT_EQ(m_pEffect, nullptr);
        // Searches for the fragment instead of comparing the whole text, so the wording around it
        // may change freely.
        EXPECT_NE(m_Errors.find(c.fragment), std::string::npos) << "got: " << m_Errors;
    }
}

TEST_F(EffectFixture, APassDrawsWithItsProgramAndEndPutsTheStatesBack)
{
    ASSERT_EQ(Create(kTintEffect), D3D_OK) << m_Errors;
    // The members have to follow the order that the vertex format below implies: position, then
    // colour, then one coordinate pair.
    struct Vertex
    {
        float x, y, z;
        DWORD colour;
        float u, v;
    };
    // Clockwise on screen, so the device's default culling would drop it; the pass turns culling off.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1},
                            {0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 1, 1},
                            {-0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                            {0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 0}};
    IDirect3DVertexBuffer9* buffer = nullptr;
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(sizeof(quad), 0, fvf, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    m_pDevice->SetFVF(fvf);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Set to a value other than the pass's own None, so that both the change in BeginPass and the
    // return after End can be seen.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);

    const D3DMATRIX identity = kIdentity;
    // Values set before Begin are picked up when the pass starts; the first quad uses them without
    // a commit.
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName(nullptr, "WorldViewProjection"), &identity);
    const D3DXVECTOR4 green = {0, 1, 0, 1};
    m_pEffect->SetVector(m_pEffect->GetParameterByName(nullptr, "Tint"), &green);
    ASSERT_EQ(m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName("Simple")), D3D_OK);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(m_pEffect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(m_pEffect->BeginPass(0), D3D_OK);
    DWORD cull = 0;
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // A value changed inside the pass reaches the program at the commit.
    const D3DXVECTOR4 blue = {0, 0, 1, 1};
    m_pEffect->SetVector(m_pEffect->GetParameterByName(nullptr, "Tint"), &blue);
    // Scales by a quarter and shifts by 0.6 in x and y. The corners at -0.5 and 0.5 land at 0.475
    // and 0.725, so the small quad lies clear of the middle of the screen.
    const D3DMATRIX moved = Matrix({0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.6f, 0.6f, 0, 1});
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName(nullptr, "WorldViewProjection"), &moved);
    ASSERT_EQ(m_pEffect->CommitChanges(), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(m_pEffect->EndPass(), D3D_OK);
    ASSERT_EQ(m_pEffect->End(), D3D_OK);
    m_pDevice->EndScene();
    SaveFrame("effect-tint-quad");

    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    DWORD zEnable = 0;
    m_pDevice->GetRenderState(D3DRS_ZENABLE, &zEnable);
    // Depth testing has more than one value that means on, so only the pass's false is ruled out
    // here.
    EXPECT_NE(zEnable, 0u);
    // The middle is green; the small quad moved up and right is blue (rows run from the top).
    EXPECT_EQ(ReadPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0x00FF00u);
    // Four fifths across is 2 * 0.8 - 1 = 0.6 in clip space, and one fifth down is 1 - 2 * 0.2 =
    // 0.6: the centre of the moved quad.
    EXPECT_EQ(ReadPixel(kWidth * 4 / 5, kHeight / 5) & 0xFFFFFF, 0x0000FFu);
    // Neither quad reaches the corner, so it still shows the black of the clear.
    EXPECT_EQ(ReadPixel(2, 2) & 0xFFFFFF, 0u);
    // The device holds a reference to a bound vertex buffer, so it is unbound before the test
    // gives up its own.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

// The vertex shader writes Clear as the fog factor of every vertex, so the whole quad gets one
// known amount of fog.
TEST_F(EffectFixture, PixelShadersBelowThreeAreFoggedByTheVertexFogFactorWhileFogIsOn)
{
    ASSERT_EQ(Create(R"(
float Clear;
vertex_shader Screen (POSITION) { void main() { gl_Position = gl_Vertex; gl_FogFragCoord = Clear; } }
pixel_shader Green { void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); } }
pixel_shader GreenThree : ps_3_0 { void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); } }
technique Two < int LOD = 0; > { pass P { VertexShader = Screen; PixelShader = Green; CullMode = None; } }
technique Three < int LOD = 0; > { pass P { VertexShader = Screen; PixelShader = GreenThree; CullMode = None; } }
)"),
              D3D_OK)
        << m_Errors;
    // Already in clip space and as large as the target, so no matrix is needed and the middle
    // pixel is covered.
    const float quad[4][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}};
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(sizeof(quad), 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(quad[0]));
    m_pDevice->SetFVF(D3DFVF_XYZ);
    // Red is distinct from the shader's green and from the black clear, so each outcome, including
    // a draw that left no trace, can be told apart.
    m_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
    // A factor of 0 means full fog and 1 means none. With fog on, shader Two turns red at 0 and
    // stays green at 1; with fog off the factor is ignored; the ps_3_0 shader stays green even at
    // 0.
    const struct
    {
        const char* technique;
        BOOL fog;
        float clear;
        DWORD colour;
    } cases[] = {{"Two", TRUE, 0.0f, 0xFF0000}, {"Two", TRUE, 1.0f, 0x00FF00}, {"Two", FALSE, 0.0f, 0x00FF00},
                 {"Three", TRUE, 0.0f, 0x00FF00}};
    for (const auto& c : cases)
    {
        m_pDevice->SetRenderState(D3DRS_FOGENABLE, c.fog);
        m_pEffect->SetFloat(m_pEffect->GetParameterByName(nullptr, "Clear"), c.clear);
        // Only possible because the previous round has called End; a technique cannot be changed
        // between Begin and End.
        m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName(c.technique));
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        m_pDevice->BeginScene();
        UINT passes = 0;
        m_pEffect->Begin(&passes, 0);
        m_pEffect->BeginPass(0);
        EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        m_pEffect->EndPass();
        m_pEffect->End();
        m_pDevice->EndScene();
        EXPECT_EQ(ReadPixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, c.colour) << c.technique << " fog " << c.fog;
    }
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

// First changes a sampler and a stage state, Second binds a texture; after End all three must be
// back, whichever pass touched them.
TEST_F(EffectFixture, BeginSavesSamplerStageAndTextureStatesOfEveryPass)
{
    ASSERT_EQ(Create(kTintEffect), D3D_OK) << m_Errors;
    // This filter and the stage operation below are chosen to differ from what the pass First
    // sets, so that a missing restore would show.
    m_pDevice->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    m_pEffect->SetTexture(m_pEffect->GetParameterByName(nullptr, "Base"), texture);
    ASSERT_EQ(m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName("Twice")), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(m_pEffect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    // Technique changes wait for End.
    EXPECT_EQ(m_pEffect->SetTechnique(m_pEffect->GetTechniqueByName("Simple")), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pEffect->BeginPass(0), D3D_OK);
    DWORD value = 0;
    m_pDevice->GetSamplerState(3, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    m_pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE2X));
    // A pass cannot start while another is open. The refusal must leave pass 0 active, since the
    // EndPass below still has to succeed.
    EXPECT_EQ(m_pEffect->BeginPass(1), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pEffect->EndPass(), D3D_OK);
    ASSERT_EQ(m_pEffect->BeginPass(1), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    m_pDevice->GetTexture(2, &bound);
    EXPECT_EQ(bound, texture);
    // GetTexture adds a reference for the caller, which has to be given back.
    if (bound != nullptr)
        bound->Release();
    m_pEffect->EndPass();
    ASSERT_EQ(m_pEffect->End(), D3D_OK);
    m_pDevice->GetSamplerState(3, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
    m_pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    m_pDevice->GetTexture(2, &bound);
    // Nothing was bound to stage 2 before Begin, so restoring means unbinding the texture.
    EXPECT_EQ(bound, nullptr);
    // Takes the texture out of the parameter first, so the effect no longer refers to it when the
    // test drops its own reference.
    m_pEffect->SetTexture(m_pEffect->GetParameterByName(nullptr, "Base"), nullptr);
    texture->Release();
}

// Creating the effect must succeed on every device; only validation depends on what the hardware
// can run.
TEST_F(EffectFixture, ATechniqueAboveTheDeviceShaderVersionDoesNotValidate)
{
    D3DCAPS9 caps = {};
    m_pDevice->GetDeviceCaps(&caps);
    // The version macro places the major number above the minor one, so a plain comparison orders
    // versions: 2.0 falls below 3.0. The expected result follows the device, so the test holds on
    // both kinds.
    const bool hasThree = caps.PixelShaderVersion >= D3DPS_VERSION(3, 0);
    ASSERT_EQ(Create("pixel_shader Flat : ps_3_0 { void main() { gl_FragColor = vec4(1.0); } }\n"
                     "technique T < int LOD = 0; > { pass P { PixelShader = Flat; } }\n"),
              D3D_OK)
        << m_Errors;
    EXPECT_EQ(m_pEffect->ValidateTechnique(m_pEffect->GetTechnique(0)), hasThree ? D3D_OK : D3DERR_INVALIDCALL);
}
} // namespace
