/*
 * Loads effects written as source text and checks how they choose a technique, bind parameters to
 * codes, upload values and draw. Each source goes through a file in the test folder to the
 * manager, which returns a handle; the tests then compare Direct3D handles, the trace of device
 * calls, effect values or pixels. The current effect and the on/off switch are static state, so
 * the fixture resets both after each test. A second fixture adds a camera and a quad for the tests
 * that draw.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/math/V_Math.h"
#include "win32/Win32Debug.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every effect below declares the transform its vertex shaders use.
const char* const kCommon = R"(
float4x4 WorldViewProjection : WorldViewProjection;
pixel_shader Flat { void main() { gl_FragColor = vec4(1.0); } }
)";

// The inputs matter only for matching a vertex format: the body reads gl_Vertex alone, so a shader
// can ask for NORMAL or TANGENT without using it.
std::string VertexShader(const std::string& name, const std::string& inputs)
{
    return "vertex_shader " + name + " (" + inputs +
           ") { void main() { gl_Position = WorldViewProjection * gl_Vertex; } }\n";
}

// Builds a technique with one pass. An empty vertexShader leaves that state out, which gives a
// fixed-function vertex stage, and empty annotations give a technique without a level. The pass
// names Flat, so the source has to contain kCommon.
std::string Technique(const std::string& name, const std::string& annotations, const std::string& vertexShader)
{
    return "technique " + name + " " + annotations + " { pass P { " +
           (vertexShader.empty() ? std::string() : "VertexShader = " + vertexShader + "; ") +
           "PixelShader = Flat; } }\n";
}

class ShaderEffectFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_ShaderEffectManager::Init(8, 8, nullptr, 10));
    }

    void TearDown() override
    {
        // Both settings live in the static manager and would outlast the fixture object, so they
        // are reset before the base fixture tears down.
        V_ShaderEffectManager::EnableShaderEffects(false);
        V_ShaderEffectManager::SetCurrentShaderEffect(nullptr);
        RasterizerFixture::TearDown();
    }

    // Writes the source and loads it by its path; a source that does not parse gives a null
    // handle. Two loads under the same name in one test overwrite the same file.
    HVSHADEREFFECT Load(const std::string& source, const char16_t* name = u"effect.vfx")
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the next line reads the file.
        std::ofstream(m_Folder.Native() + "/" + VorneTest::ToUtf8(name), std::ios::binary) << source;
        return V_ShaderEffectManager::LoadShaderEffectFromFile(V_String(m_Folder.Path(name).c_str()));
    }

    // Finds a technique's handle for comparison with the current one. Inside the fixture this name
    // hides the function that builds technique source, which is why the tests write ::Technique
    // for that one.
    static D3DXHANDLE Technique(V_ShaderEffect& effect, const char* name)
    {
        return effect.GetDirect3DEffect()->GetTechniqueByName(name);
    }

    // The technique the effect chooses for a vertex format at a level of detail.
    static D3DXHANDLE Choose(V_ShaderEffect& effect, DWORD fvf, uint32_t lod)
    {
        // Level and vertex format are both inputs of the choice, so they are set before
        // UpdateTechnique. They stay set on the effect afterwards.
        effect.SetLOD(lod);
        effect.SetVertexFlags(fvf);
        effect.UpdateTechnique();
        return effect.GetCurrentTechnique();
    }

    Win32TestFolder m_Folder;
};

TEST_F(ShaderEffectFixture, TechniquesAreListedByLevelAndChosenByTheVertexFormat)
{
    // Init was given 10 levels, so they run from 0 to 9 and a LOD of 10 is out of range. A LOD
    // declared as float does not count, although its value 0 would fit.
    const std::string source =
        kCommon + VertexShader("Full", "POSITION, NORMAL, TEXCOORD0") + VertexShader("Plain", "POSITION") +
        VertexShader("Bumpy", "POSITION, TANGENT") + ::Technique("Detailed", "< int LOD = 3; >", "Full") +
        ::Technique("Cheap", "< int LOD = 1; >", "Plain") + ::Technique("CheapAgain", "< int LOD = 1; >", "Plain") +
        ::Technique("Tangents", "< int LOD = 2; >", "Bumpy") + ::Technique("NoLevel", "", "Plain") +
        ::Technique("FloatLevel", "< float LOD = 0; >", "Plain") + ::Technique("TooHigh", "< int LOD = 10; >", "Plain");
    const HVSHADEREFFECT hEffect = Load(source);
    ASSERT_NE(hEffect, nullptr);
    V_ShaderEffect& effect = *V_ShaderEffectManager::GetShaderEffect(hEffect);
    // Only the first of two techniques with the same inputs is listed; those without a usable level never are.
    const uint32_t listed[10] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    for (uint32_t lod = 0; lod < 10; ++lod)
        EXPECT_EQ(effect.GetTechniqueDataList(lod)->GetSize(), listed[lod]) << lod;
    // The effect starts at its highest listed level. A request for 9 comes down to 3, the nearest
    // level below that has a technique; a request for 0 finds nothing there or beneath and gives
    // -1.
    EXPECT_EQ(effect.GetCurrentLOD(), 3);
    EXPECT_EQ(effect.GetAvailableLOD(9), 3);
    EXPECT_EQ(effect.GetAvailableLOD(0), -1);

    const struct
    {
        DWORD fvf;
        uint32_t lod;
        // A null name means that no technique fits. A bare position at level 3 fails Detailed for
        // want of a normal and Tangents for want of a tangent, so the search ends at Cheap on
        // level 1. Extra vertex data does no harm: the fourth row still gets Detailed.
        // Pretransformed positions (XYZRHW) do not satisfy POSITION, and level 0 has nothing
        // listed.
        const char* chosen;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 3, "Detailed"},
        {D3DFVF_XYZ, 3, "Cheap"},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 2, "Cheap"},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 9, "Detailed"},
        {D3DFVF_XYZRHW, 3, nullptr},
        {D3DFVF_XYZ, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        const D3DXHANDLE expected = c.chosen != nullptr ? Technique(effect, c.chosen) : nullptr;
        EXPECT_EQ(Choose(effect, c.fvf, c.lod), expected) << std::hex << c.fvf << " at " << c.lod;
    }
    // What the chosen technique reads of a richer format: position, normal and the first set with its size.
    effect.SetLOD(3);
    // A vertex format keeps the size of texture set n in two bits at 16 + 2n, so the shift by 16
    // gives set 0 three coordinates. The result has to keep those bits while it drops the colour
    // and the second set.
    const DWORD rich = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2 | (D3DFVF_TEXTUREFORMAT3 << 16);
    EXPECT_EQ(effect.GetRequiredVertexFlags(rich),
              D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 | (D3DFVF_TEXTUREFORMAT3 << 16));
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
}

// The kind of technique counts before its level: with a limit of 9, Fixed on level 5 would win by
// level alone, yet Shaded on level 1 is chosen.
TEST_F(ShaderEffectFixture, AVertexShaderTechniqueBeatsAFixedFunctionOneAtAHigherLevel)
{
    const std::string source = kCommon + VertexShader("Plain", "POSITION") +
                               ::Technique("Fixed", "< int LOD = 5; >", "") +
                               ::Technique("Shaded", "< int LOD = 1; >", "Plain");
    const HVSHADEREFFECT hEffect = Load(source);
    ASSERT_NE(hEffect, nullptr);
    V_ShaderEffect& effect = *V_ShaderEffectManager::GetShaderEffect(hEffect);
    EXPECT_EQ(Choose(effect, D3DFVF_XYZ | D3DFVF_DIFFUSE, 9), Technique(effect, "Shaded"));
    // Vertices that are already transformed cannot feed the vertex shader's POSITION, so the
    // fixed-function technique is what remains.
    EXPECT_EQ(Choose(effect, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 9), Technique(effect, "Fixed"));
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
}

// A parameter's own name does not bind it. Its semantic does, compared without regard to case,
// together with an Object annotation for the kind or an Index annotation for the stage where the
// semantic alone is ambiguous.
TEST_F(ShaderEffectFixture, ParametersBindBySemanticKindAndIndex)
{
    const std::string source = std::string(kCommon) + R"(
float4x4 LowerWorld : world;
float4x4 UpperWorld : WORLD;
float4x4 World;
float4x4 StageThree : Texture < int Index = 3; >;
float4x4 NoStage : Texture;
float4 Eye : Position < string Object = "Camera"; >;
float4 Colour : Diffuse < string Object = "material"; >;
float Power : SpecularPower < string Object = "Material"; >;
float4 Ambient : Ambient < string Object = "Global"; >;
float4 Loose : Diffuse;
float4 Fog : FogSettings;
int NumPoint : PointLightCount;
float Now : Time;
struct Light { float4 Position : Position; float4 Diffuse : Diffuse; float Range : Range; };
Light Lights[9] < string Object = "pointlight"; >;
struct Odd { float4 Position : Position; float4 Shine : Shininess; float4 Diffuse : Diffuse; };
Odd Odds[2] < string Object = "Light"; >;
texture Sixteen < int Index = 16; >;
texture Two < int Index = 2; >;
technique T < int LOD = 0; > { pass P { PixelShader = Flat; } }
)";
    const HVSHADEREFFECT hEffect = Load(source);
    ASSERT_NE(hEffect, nullptr);
    V_ShaderEffect& effect = *V_ShaderEffectManager::GetShaderEffect(hEffect);
    ID3DXEffect& fx = *effect.GetDirect3DEffect();
    // Keyed by handle and not by code, because several parameters can share a code: LowerWorld and
    // UpperWorld both bind to 0, and the first elements of Lights and Odds both bind their
    // position to 33.
    std::map<D3DXHANDLE, int32_t> bound;
    V_CopyList<V_ShaderParameterMapping>& mappings = effect.GetParameterMappings();
    V_CopyList<V_ShaderParameterMapping>::Node* hNode = nullptr;
    // hNode is the cursor of the walk: GetHead sets it, GetNextNode moves it on, and a null
    // mapping ends the loop.
    for (V_ShaderParameterMapping* m = mappings.GetHead(hNode); m != nullptr; m = mappings.GetNextNode(hNode))
        bound[m->m_hParameterHandle] = m->m_ParameterType;
    const auto top = [&fx](const char* name) { return fx.GetParameterByName(nullptr, name); };
    // Members are addressed by their place in the struct, so the indices below follow the order of
    // declaration: in Light, 0 is Position, 1 Diffuse and 2 Range.
    const auto member = [&fx](const char* array, UINT element, UINT index)
    { return fx.GetParameter(fx.GetParameterElement(fx.GetParameterByName(nullptr, array), element), index); };
    // The count is tested first because operator[] would insert a 0 for a missing handle, and 0 is
    // the valid code of the world matrix.
    const auto codeOf = [&bound](D3DXHANDLE h) { return bound.count(h) != 0 ? bound[h] : -1; };

    const struct
    {
        D3DXHANDLE handle;
        // -1 stands for a parameter that is not bound. Each light takes 9 codes from 33 on, so the
        // diffuse colour of light 2 is 35 + 2 * 9 = 53 and the range of light 7 is 38 + 63 = 101.
        // A ninth light would start at 33 + 72 = 105, the first sampler code, and sampler 16 would
        // land on 121, which is not a texture, so neither may bind.
        int32_t code;
        const char* what;
    } cases[] = {
        {top("LowerWorld"), 0, "world in lower case"},
        {top("UpperWorld"), 0, "WORLD in upper case"},
        {top("World"), -1, "named World without a semantic"},
        {top("StageThree"), 16, "texture transform of stage 3"},
        {top("NoStage"), -1, "Texture without Index"},
        {top("Eye"), 21, "camera position"},
        {top("Colour"), 23, "material diffuse, kind in lower case"},
        {top("Power"), 26, "specular power"},
        {top("Ambient"), 27, "global ambient"},
        {top("Loose"), -1, "Diffuse without a kind"},
        {top("Fog"), 29, "fog settings"},
        {top("NumPoint"), 31, "point light count"},
        {top("Now"), 122, "time"},
        {member("Lights", 0, 0), 33, "light 0 position"},
        {member("Lights", 0, 2), 38, "light 0 range"},
        {member("Lights", 2, 1), 35 + 18, "light 2 diffuse"},
        {member("Lights", 7, 2), 38 + 63, "light 7 range"},
        {member("Lights", 8, 0), -1, "a ninth light"},
        {member("Odds", 0, 0), 33, "member before an unknown one"},
        {member("Odds", 0, 2), -1, "member after an unknown one"},
        {member("Odds", 1, 0), -1, "element after a failed one"},
        {top("Sixteen"), -1, "sampler 16"},
        {top("Two"), 107, "sampler 2"},
    };
    for (const auto& c : cases)
    {
        // A misspelt name gives a null handle, which codeOf would report as -1; without this check
        // the rows that expect -1 would then pass for the wrong reason.
        ASSERT_NE(c.handle, nullptr) << c.what;
        EXPECT_EQ(codeOf(c.handle), c.code) << c.what;
    }
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
}

// A quad in front of the camera drawn through a two-pass effect.
class EffectDrawFixture : public ShaderEffectFixture
{
protected:
    // The layout has to match kFVF: a vertex format fixes the order as position, then packed
    // colour, with no gaps between them.
    struct Vertex
    {
        float x, y, z;
        DWORD colour;
    };
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    void SetUp() override
    {
        ShaderEffectFixture::SetUp();
        V_Rasterizer::EnableLighting(false);
        // Black makes additive blending start from zero and lets a pixel outside the quad be
        // recognised.
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
        V_Rasterizer::SetClearDepth(1.0f);
        // Earlier tests may leave other viewing parameters behind in the rasterizer's statics.
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        // From a distance of 5 the quad, two units wide around the origin, covers the centre of
        // the frame but not its corners.
        V_Rasterizer::SetViewMatrix(V_Vector(0, 0, 5), V_Vector(0, 0, 0), V_Vector(0, 1, 0));
        // Two triangles with three vertices of their own each, which is why the draws below pass a
        // count of 2 for 6 vertices.
        const std::vector<Vertex> vertices = {{-1, -1, 0, 0xFFFFFFFF}, {1, -1, 0, 0xFFFFFFFF}, {-1, 1, 0, 0xFFFFFFFF},
                                              {-1, 1, 0, 0xFFFFFFFF},  {1, -1, 0, 0xFFFFFFFF}, {1, 1, 0, 0xFFFFFFFF}};
        m_hQuad = V_VertexBufferManager::CreateDynamicVertexBuffer(kFVF, sizeof(Vertex), 6, true);
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(m_hQuad);
        ASSERT_NE(buffer, nullptr);
        // A lock with DISCARD leaves the old contents undefined, so the copy fills all six
        // vertices.
        std::memcpy(buffer->LockAll(D3DLOCK_DISCARD), vertices.data(), vertices.size() * sizeof(Vertex));
        buffer->Unlock();
    }

    void TearDown() override
    {
        // Released before the base fixtures tear down, in the reverse order of SetUp.
        V_VertexBufferManager::DestroyVertexBuffer(m_hQuad);
        ShaderEffectFixture::TearDown();
    }

    // Starts out invalid because GoogleTest also runs TearDown when SetUp stops early, before a
    // buffer is created.
    HVVERTEXBUFFER m_hQuad = V_INVALID_HANDLE;
};

// Both passes output half the material colour. The first writes it and the second adds it with One
// and One as blend factors, so a correct draw shows the full colour and a lost pass only half.
// CullMode None makes the winding of the quad irrelevant.
const char* const kTwoPassEffect = R"(
float4x4 WorldViewProjection : WorldViewProjection;
float4 Colour : Diffuse < string Object = "Material"; >;
vertex_shader Transform (POSITION, COLOR0) { void main() { gl_Position = WorldViewProjection * gl_Vertex; } }
pixel_shader Half { void main() { gl_FragColor = Colour * 0.5; } }
technique TwoPasses < int LOD = 0; >
{
    pass Base { VertexShader = Transform; PixelShader = Half; CullMode = None; }
    pass Add { VertexShader = Transform; PixelShader = Half; AlphaBlendEnable = true; SrcBlend = One;
               DestBlend = One; CullMode = None; }
}
)";

TEST_F(EffectDrawFixture, ATwoPassTechniqueDrawsTwiceWithAnUploadAndCommitBeforeEachDraw)
{
    const HVSHADEREFFECT hEffect = Load(kTwoPassEffect);
    ASSERT_NE(hEffect, nullptr);
    V_Material material;
    material.Initialize();
    // Three different channel values, so that swapped channels would show in the pixel.
    material.m_Diffuse = V_ColorFloat(1.0f, 0.5f, 0.0f, 1.0f);
    V_Rasterizer::SetMaterial(material);
    V_ShaderEffectManager::SetCurrentShaderEffect(hEffect);
    V_ShaderEffectManager::EnableShaderEffects(true);
    // Blending is off and the cull mode noted before the draw, since the passes change both and
    // the checks afterwards expect the old states back.
    V_Rasterizer::EnableAlphaBlend(false);
    const DWORD cullBefore = DeviceState(D3DRS_CULLMODE);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    // The trace starts after the clear and is copied before EndScene, so it holds the calls of
    // this one draw.
    m_pCalls->StartTrace();
    V_Rasterizer::DrawTriangleList(m_hQuad, 0, 2);
    const std::vector<D3D9CALL> trace = m_pCalls->Trace();
    V_Rasterizer::EndScene();
    EXPECT_FALSE(V_ShaderEffect::m_IsShaderProcessing);

    // The effect calls and the draws in their order, with the value setters counted as uploads.
    std::string order;
    for (D3D9CALL call : trace)
    {
        switch (call)
        {
        case D3D9CALL_EffectBegin:
            order += "B";
            break;
        case D3D9CALL_EffectBeginPass:
            order += "p";
            break;
        case D3D9CALL_EffectSetMatrix:
        case D3D9CALL_EffectSetVector:
            // A run of setters counts as one upload, so the expected string does not depend on how
            // many values are sent.
            if (order.empty() || order.back() != 'u')
                order += "u";
            break;
        case D3D9CALL_EffectCommitChanges:
            order += "c";
            break;
        case D3D9CALL_DrawPrimitive:
            order += "D";
            break;
        case D3D9CALL_EffectEndPass:
            order += "e";
            break;
        case D3D9CALL_EffectEnd:
            order += "E";
            break;
        default:
            break;
        }
    }
    // Begin, then for each pass BeginPass, upload, commit, draw and EndPass, and at last End. The
    // values are set inside an open pass, and there D3DX passes them to the device only on
    // CommitChanges, so a draw before the commit would use old values.
    EXPECT_EQ(order, "BpucDepucDeE");
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), cullBefore);
    EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), 0u);

    // Two halves of the material colour add up to the whole.
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    // Takes the middle pixel of the middle row and drops its alpha byte.
    const DWORD centre = frame[static_cast<size_t>(height / 2) * width + width / 2] & 0xFFFFFF;
    EXPECT_NEAR(static_cast<int>(centre >> 16), 0xFF, 2);
    // The green channel is 0.5 * 0.5 per pass, and two passes give 0.5 again, about 0x80. The
    // tolerance of 2 allows for rounding in each pass.
    EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 0x80, 2);
    EXPECT_EQ(frame[5] & 0xFFFFFF, 0u);
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
    // Releasing the current effect also clears it as the current one, so the manager keeps no
    // handle to a released effect.
    EXPECT_EQ(V_ShaderEffectManager::GetCurrentShaderEffectHandle(), nullptr);
}

TEST_F(EffectDrawFixture, WithoutAUsableEffectTheDrawGoesStraightToTheDevice)
{
    // The parser's messages go to the debug output; routed to stderr, they can be captured and
    // searched.
    SetDebugOutputToStderr(true);
    testing::internal::CaptureStderr();
    const HVSHADEREFFECT hBroken = Load("float4 Colour : Diffuse\ntechnique T < int LOD = 0; > { }\n", u"broken.vfx");
    const std::string messages = testing::internal::GetCapturedStderr();
    SetDebugOutputToStderr(false);
    EXPECT_EQ(hBroken, nullptr);
    EXPECT_NE(messages.find("broken.vfx"), std::string::npos) << messages;
    EXPECT_NE(messages.find("effect(2): expected ';' before 'technique'"), std::string::npos) << messages;
    EXPECT_EQ(V_ShaderEffectManager::GetNumUsed(), 0u);

    // Effects on but none current, then an effect whose only technique needs what the vertices lack.
    V_ShaderEffectManager::EnableShaderEffects(true);
    // The quad's format has a position and a colour but no normal, so this technique cannot be
    // chosen for it.
    const HVSHADEREFFECT hNeedsNormals =
        Load(kCommon + VertexShader("Lit", "POSITION, NORMAL") + ::Technique("T", "< int LOD = 0; >", "Lit"));
    ASSERT_NE(hNeedsNormals, nullptr);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::DrawTriangleList(m_hQuad, 0, 2);
    V_ShaderEffectManager::SetCurrentShaderEffect(hNeedsNormals);
    V_Rasterizer::DrawTriangleList(m_hQuad, 0, 2);
    V_Rasterizer::EndScene();
    // Both draws arrive at the device once each, and no Begin shows that neither was wrapped in an
    // effect.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_DrawPrimitive), 2u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_EffectBegin), 0u);
    EXPECT_EQ(V_ShaderEffectManager::GetShaderEffect(hNeedsNormals)->GetCurrentTechnique(), nullptr);
    V_ShaderEffectManager::ReleaseShaderEffect(hNeedsNormals);
}

// The lights are created and activated as point, directional, spot, an order that differs from the
// one expected in the effect, so the test would notice if they were passed on in order of
// activation.
TEST_F(ShaderEffectFixture, LightsReachTheEffectDirectionalThenPointThenSpot)
{
    const std::string source = std::string(kCommon) + R"(
struct Light { float4 Position : Position; float4 Diffuse : Diffuse; float4 Spot : SpotParameters; };
Light Lights[3] < string Object = "Light"; >;
int Directional : DirectionalLightCount;
int Point : PointLightCount;
int Spot : SpotLightCount;
technique T < int LOD = 0; > { pass P { PixelShader = Flat; } }
)";
    const HVSHADEREFFECT hEffect = Load(source);
    ASSERT_NE(hEffect, nullptr);
    V_LightHandle point = V_LightManager::CreateLight(V_LIGHT_TYPE_POINT);
    V_LightHandle directional = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    V_LightHandle spot = V_LightManager::CreateLight(V_LIGHT_TYPE_SPOT);
    // One pure colour per light tells later which light landed in which element: red for point,
    // green for directional, blue for spot.
    V_LightManager::GetLight(point)->SetDiffuse(1.0f, 0.0f, 0.0f);
    V_LightManager::GetLight(directional)->SetDiffuse(0.0f, 1.0f, 0.0f);
    V_LightManager::GetLight(spot)->SetDiffuse(0.0f, 0.0f, 1.0f);
    V_LightManager::GetLight(spot)->SetOuterAngle(V_PI / 8.0f);
    V_LightManager::GetLight(spot)->SetInnerAngle(V_PI / 16.0f);
    for (V_LightHandle light : {point, directional, spot})
        ASSERT_TRUE(V_LightManager::ActivateLight(light));

    V_ShaderEffect& effect = *V_ShaderEffectManager::GetShaderEffect(hEffect);
    V_ShaderEffectManager::SetCurrentShaderEffect(hEffect);
    V_ShaderEffectManager::EnableShaderEffects(true);
    // Nothing is drawn in this test, so it sets the vertex format and has the technique chosen
    // itself before it asks for the upload.
    effect.SetVertexFlags(D3DFVF_XYZ);
    effect.UpdateTechnique();
    V_ShaderEffectManager::UploadDataToCurrentShader();

    ID3DXEffect& fx = *effect.GetDirect3DEffect();
    // Reads one member of one element of Lights; member 1 is the diffuse colour and member 2 the
    // spot parameters.
    const auto value = [&fx](UINT light, UINT member)
    {
        D3DXVECTOR4 v = {};
        fx.GetVector(fx.GetParameter(fx.GetParameterElement(fx.GetParameterByName(nullptr, "Lights"), light), member),
                     &v);
        return v;
    };
    EXPECT_EQ(value(0, 1).y, 1.0f);
    EXPECT_EQ(value(1, 1).x, 1.0f);
    EXPECT_EQ(value(2, 1).z, 1.0f);
    // The spot parameters hold cosines of half the angles, inner first: the inner angle of pi / 16
    // gives cos(pi / 32), about 0.995, and the outer one of pi / 8 gives cos(pi / 16), about
    // 0.981. The two differ by more than the tolerance, so a swap would be noticed.
    EXPECT_NEAR(value(2, 2).x, std::cos(V_PI / 32.0f), 1e-3);
    EXPECT_NEAR(value(2, 2).y, std::cos(V_PI / 16.0f), 1e-3);
    for (const char* count : {"Directional", "Point", "Spot"})
    {
        // Starts at 0, so a count that is never written fails the check for 1.
        INT n = 0;
        fx.GetInt(fx.GetParameterByName(nullptr, count), &n);
        EXPECT_EQ(n, 1) << count;
    }
    // The lights belong to the static light manager and not to the fixture, so the test destroys
    // them itself.
    for (V_LightHandle light : {point, directional, spot})
        V_LightManager::DestroyLight(light);
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
}
} // namespace
