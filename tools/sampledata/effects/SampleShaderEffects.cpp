/*
 * Holds the source text of five effects and of the include they share, and hands it out through
 * two tables. Each effect includes the shared text by file name for its uniforms and its lighting
 * and fog functions. Lighting, where an effect has it, is worked out per vertex, and the vertex
 * shaders put a fog factor in gl_FogFragCoord; the pixel shaders write only gl_FragColor and do no
 * fog blend themselves. Techniques marked LOD 9 use the shaders, and three effects also have one
 * marked LOD 0 that sets fixed-function states instead.
 */
#include "SampleShaderEffects.h"

namespace
{
// What every effect binds: transforms, material and global colours, the packed lights and the fog distances, with
// the lighting and fog functions the shaders share.
const char* const kCommon = R"(// Engine values bound by semantic and annotation, and the functions the shaders share.
float4x4 World : World;
float4x4 WorldView : WorldView;
float4x4 WorldViewProjection : WorldViewProjection;
float4 MaterialDiffuse : Diffuse < string Object = "Material"; >;
float4 MaterialAmbient : Ambient < string Object = "Material"; >;
float4 GlobalAmbient : Ambient < string Object = "Global"; >;
float4 TextureFactor : TextureFactor < string Object = "Global"; >;
float4 FogSettings : FogSettings;
int DirectionalLightCount : DirectionalLightCount;
int PointLightCount : PointLightCount;
struct Light
{
    float4 Position : Position;
    float4 Direction : Direction;
    float4 Diffuse : Diffuse;
    float Range : Range;
    float4 Attenuation : Attenuation;
};
Light Lights[8] < string Object = "Light"; >;

code
{
// Ambient light, then the directional lights, then the point lights (they come packed in that order).
vec3 LightAt(vec3 position, vec3 normal)
{
    vec3 light = GlobalAmbient.rgb * MaterialAmbient.rgb;
    for (int i = 0; i < 8; ++i)
    {
        if (i >= DirectionalLightCount + PointLightCount)
            break;
        if (i < DirectionalLightCount)
        {
            light += Lights[i].Diffuse.rgb * max(dot(normal, -normalize(Lights[i].Direction.xyz)), 0.0);
            continue;
        }
        vec3 toLight = Lights[i].Position.xyz - position;
        float d = length(toLight);
        if (d >= Lights[i].Range)
            continue;
        vec3 a = Lights[i].Attenuation.xyz;
        float attenuation = 1.0 / max(a.x + a.y * d + a.z * d * d, 0.0001);
        light += Lights[i].Diffuse.rgb * max(dot(normal, toLight / max(d, 0.0001)), 0.0) * attenuation;
    }
    return light;
}

// Linear fog of the distance from the eye: 1 clear, 0 fully fogged.
float FogFactor(vec4 viewPosition)
{
    float d = length(viewPosition.xyz);
    return clamp((FogSettings.y - d) / max(FogSettings.y - FogSettings.x, 0.0001), 0.0, 1.0);
}

vec3 WorldNormal(vec3 normal)
{
    return normalize((World * vec4(normal, 0.0)).xyz);
}
}
)";

// LightAt works in world space, so position and normal both go through World first. With
// DirectionalLightCount 1 and PointLightCount 2 it takes Lights[0] as directional and Lights[1]
// and Lights[2] as point lights, then stops; a point light at or beyond its Range adds nothing.
// Light scales only the colour: the final alpha is MaterialDiffuse.a times the texture's alpha.
// The LOD 0 technique forms the same product of texture and diffuse colour with a Modulate stage.
const char* const kLitTextured = R"(// Lit by the engine's lights, textured by stage 0, fogged.
#include "VorneCommon.vfxh"
texture BaseTexture < int Index = 0; >;

vertex_shader LitVertex : vs_2_0 (POSITION, NORMAL, TEXCOORD0)
{
    void main()
    {
        vec3 light = LightAt((World * gl_Vertex).xyz, WorldNormal(gl_Normal));
        gl_Position = WorldViewProjection * gl_Vertex;
        gl_FrontColor = vec4(light * MaterialDiffuse.rgb, MaterialDiffuse.a);
        gl_TexCoord[0] = gl_MultiTexCoord0;
        gl_FogFragCoord = FogFactor(WorldView * gl_Vertex);
    }
}

pixel_shader Textured : ps_2_0
{
    void main() { gl_FragColor = gl_Color * texture2D(BaseTexture, gl_TexCoord[0].xy); }
}

technique LitTexturedShader < int LOD = 9; >
{
    pass P0 { VertexShader = LitVertex; PixelShader = Textured; }
}

technique LitTexturedFixed < int LOD = 0; >
{
    pass P0 { Lighting = true; Texture[0] = BaseTexture; ColorOp[0] = Modulate; ColorArg1[0] = Texture;
              ColorArg2[0] = Diffuse; }
}
)";

// Light, vertex colour and material are multiplied per vertex, and the pixel shader passes the
// interpolated result on. Alpha leaves the light out: a vertex alpha of 0.5 and a material alpha
// of 0.5 give 0.25. There is no LOD 0 technique here.
const char* const kLitVertexColour = R"(// Lit by the engine's lights, coloured by the vertices, fogged.
#include "VorneCommon.vfxh"

vertex_shader LitColour : vs_2_0 (POSITION, NORMAL, COLOR0)
{
    void main()
    {
        vec3 light = LightAt((World * gl_Vertex).xyz, WorldNormal(gl_Normal));
        gl_Position = WorldViewProjection * gl_Vertex;
        gl_FrontColor = vec4(light * gl_Color.rgb * MaterialDiffuse.rgb, gl_Color.a * MaterialDiffuse.a);
        gl_FogFragCoord = FogFactor(WorldView * gl_Vertex);
    }
}

pixel_shader Coloured : ps_2_0
{
    void main() { gl_FragColor = gl_Color; }
}

technique LitColourShader < int LOD = 9; >
{
    pass P0 { VertexShader = LitColour; PixelShader = Coloured; }
}
)";

// Takes no normal and writes no vertex colour; the tint reaches the pixel shader as the uniform
// TextureFactor, whose alpha scales the texture's alpha too. Fog still follows the distance from
// the eye: with FogSettings.x at 10 and FogSettings.y at 50, a vertex 30 away gets (50 - 30) / 40
// = 0.5.
const char* const kUnlitTextured = R"(// Textured by stage 0 and tinted by the texture factor, unlit, fogged.
#include "VorneCommon.vfxh"
texture BaseTexture < int Index = 0; >;

vertex_shader Unlit : vs_2_0 (POSITION, TEXCOORD0)
{
    void main()
    {
        gl_Position = WorldViewProjection * gl_Vertex;
        gl_TexCoord[0] = gl_MultiTexCoord0;
        gl_FogFragCoord = FogFactor(WorldView * gl_Vertex);
    }
}

pixel_shader Tinted : ps_2_0
{
    void main() { gl_FragColor = TextureFactor * texture2D(BaseTexture, gl_TexCoord[0].xy); }
}

technique UnlitTexturedShader < int LOD = 9; >
{
    pass P0 { VertexShader = Unlit; PixelShader = Tinted; }
}
)";

// The vertex colour goes through unchanged, alpha included, with neither lights nor material
// applied. The LOD 0 technique matches that by turning lighting off and selecting Diffuse alone.
const char* const kFoggedColour = R"(// The vertex colours, unlit, fogged: markers and debug geometry.
#include "VorneCommon.vfxh"

vertex_shader Plain : vs_2_0 (POSITION, COLOR0)
{
    void main()
    {
        gl_Position = WorldViewProjection * gl_Vertex;
        gl_FrontColor = gl_Color;
        gl_FogFragCoord = FogFactor(WorldView * gl_Vertex);
    }
}

pixel_shader Coloured : ps_2_0
{
    void main() { gl_FragColor = gl_Color; }
}

technique FoggedColourShader < int LOD = 9; >
{
    pass P0 { VertexShader = Plain; PixelShader = Coloured; }
}

technique FoggedColourFixed < int LOD = 0; >
{
    pass P0 { Lighting = false; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; }
}
)";

// The hyper-terrain's vertices: position, normal, blend colour (its alpha mixes the layer over the base), specular,
// and three coordinate sets (base, layer, detail).
const char* const kHyperTerrain =
    R"(// Hyper-terrain patches: base and layer textures mixed by the vertex alpha, a detail texture, lit, fogged.
#include "VorneCommon.vfxh"
texture BaseTexture < int Index = 0; >;
texture LayerTexture < int Index = 1; >;
texture DetailTexture < int Index = 2; >;

vertex_shader Patch : vs_2_0 (POSITION, NORMAL, COLOR0, COLOR1, TEXCOORD0, TEXCOORD1, TEXCOORD2)
{
    void main()
    {
        vec3 light = LightAt((World * gl_Vertex).xyz, WorldNormal(gl_Normal));
        gl_Position = WorldViewProjection * gl_Vertex;
        gl_FrontColor = vec4(light * gl_Color.rgb * MaterialDiffuse.rgb, gl_Color.a);
        gl_FrontSecondaryColor = gl_SecondaryColor;
        gl_TexCoord[0] = gl_MultiTexCoord0;
        gl_TexCoord[1] = gl_MultiTexCoord1;
        gl_TexCoord[2] = gl_MultiTexCoord2;
        gl_FogFragCoord = FogFactor(WorldView * gl_Vertex);
    }
}

pixel_shader Blend : ps_2_0
{
    void main()
    {
        vec4 base = texture2D(BaseTexture, gl_TexCoord[0].xy);
        vec4 layer = texture2D(LayerTexture, gl_TexCoord[1].xy);
        vec4 detail = texture2D(DetailTexture, gl_TexCoord[2].xy);
        vec3 surface = mix(base.rgb, layer.rgb, gl_Color.a) * detail.rgb * 2.0;
        gl_FragColor = vec4(surface * gl_Color.rgb + gl_SecondaryColor.rgb, 1.0);
    }
}

technique HyperTerrainShader < int LOD = 9; >
{
    pass P0 { VertexShader = Patch; PixelShader = Blend; }
}

technique HyperTerrainFixed < int LOD = 0; >
{
    pass P0 { Lighting = true; Texture[0] = BaseTexture; ColorOp[0] = Modulate; ColorArg1[0] = Texture;
              ColorArg2[0] = Diffuse; ColorOp[1] = Disable; }
}
)";
} // namespace

// The table is built on the first call and the same one is returned from then on, so the reference
// stays valid until the program ends.
const std::vector<SampleShaderEffect>& SampleShaderEffects::Effects()
{
    // In the last entry the vertex alpha is the blend weight, so the output alpha is fixed at 1.0:
    // base 0.4 and layer 0.8 at alpha 0.25 mix to 0.5. The doubling makes a detail value of 0.5
    // neutral, as 0.5 * 0.5 * 2.0 is 0.5 again. Its LOD 0 technique uses the base texture only and
    // disables stage 1.
    static const std::vector<SampleShaderEffect> effects = {
        {u"SHADER_EFFECT_LIT_TEXTURED", u"LitTextured.vfx", kLitTextured},
        {u"SHADER_EFFECT_LIT_VERTEX_COLOUR", u"LitVertexColour.vfx", kLitVertexColour},
        {u"SHADER_EFFECT_UNLIT_TEXTURED", u"UnlitTextured.vfx", kUnlitTextured},
        {u"SHADER_EFFECT_FOGGED_COLOUR", u"FoggedColour.vfx", kFoggedColour},
        {u"SHADER_EFFECT_HYPER_TERRAIN", u"HyperTerrain.vfx", kHyperTerrain},
    };
    return effects;
}

const std::vector<SampleShaderEffect>& SampleShaderEffects::Includes()
{
    // The file name has to match the #include line in the effects' sources. nullptr stands where
    // an effect has its identifier; this text declares no technique, so it is of use only through
    // the effects that include it.
    static const std::vector<SampleShaderEffect> includes = {{nullptr, u"VorneCommon.vfxh", kCommon}};
    return includes;
}
