/*
 * Turns an error code and a Direct3D result into readable text and brings it to the user and to a
 * registered callback. ReportError has GetErrorText join the message of the code, an explanation
 * and a closing hint, then shows a box, or writes to the debugger output when a box is already up,
 * and last calls the callback. ReportTextureError is a separate, shorter path with its own
 * messages and the name of the texture's file. The message tables are indexed by error code, so
 * the position of each text matters. The callback, its context and the two box flags are shared by
 * all reports.
 */
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Debug.h"
#include "d3d9/D3D9Failure.h"
#include "win32/Win32MessageBox.h"

namespace
{
// Codes without a message of their own (41, 183 to 201, 215 to 218) are null.
const char16_t* const kErrorMessages[V_RASTERIZER_ERROR_TOTAL] = {
    u"Could not create the OpenGL device.",                                                     // 0
    u"V_Rasterizer::Init -- Invalid frame buffer size.",                                         // 1
    u"V_Rasterizer::Init -- Could not get current display mode.",                                // 2
    u"Could not create the OpenGL device.",                                                     // 3
    u"V_Rasterizer::GetBufferSurfaces -- Could not get frame buffer surface.",                   // 4
    u"V_Rasterizer::GetBufferSurfaces -- Could not get back buffer surface.",                    // 5
    u"V_Rasterizer::GetBufferSurfaces -- Could not get z buffer surface.",                       // 6
    u"V_Rasterizer::ReleaseBufferSurfaces -- Could not release frame buffer surface.",           // 7
    u"V_Rasterizer::ReleaseBufferSurfaces -- Could not release back buffer surface.",            // 8
    u"V_Rasterizer::ReleaseBufferSurfaces -- Could not release z buffer surface.",               // 9
    u"V_Rasterizer::ReleaseDevice -- Could not release Direct3D device.",                        // 10
    u"V_Rasterizer::Kill -- Could not release Direct3D.",                                        // 11
    u"V_Rasterizer::BeginScene -- BeginScene() failed.",                                         // 12
    u"V_Rasterizer::Evict maanged resources() failed.",                                          // 13
    u"V_Rasterizer::EndScene -- EndScene() failed.",                                             // 14
    u"V_Rasterizer::PresentScene -- Present() failed.",                                          // 15
    u"V_Rasterizer::ClearBuffers -- Clear() failed.",                                            // 16
    u"V_Rasterizer::RestoreRenderTarget -- Could not restore render target.",                    // 17
    u"V_Rasterizer::RestoreZBuffer -- Could not set depth stencil buffer.",                      // 18
    u"V_Rasterizer::SetZBuffer -- Could not set depth stencil buffer.",                          // 19
    u"V_Rasterizer::SetRenderTarget(HVTEXTURE renderTexture) -- Could not get texture surface.", // 20
    u"V_Rasterizer::SetRenderTarget(HVTEXTURE renderTexture) -- SetRenderTarget() failed.",      // 21
    u"V_Rasterizer::SetRenderTarget(HVTEXTURE renderTexture, V_CUBE_MAP_SIDE side) -- Could not get cube map surface.", // 22
    u"V_Rasterizer::SetRenderTarget(HVTEXTURE renderTexture, V_CUBE_MAP_SIDE side) -- SetRenderTarget() failed.", // 23
    u"V_Rasterizer::SetSwapChain -- SetRenderTarget() failed.",                                                   // 24
    u"V_Rasterizer::SetUserClipPlane -- SetClipPlane() failed.",                                                  // 25
    u"V_Rasterizer::EnableUserClipPlane -- SetRenderState() failed.",                                             // 26
    u"V_Rasterizer::ClearStreamSource -- SetStreamSource() failed.",                                              // 27
    u"V_Rasterizer::DrawPointList -- DrawPrimitive() failed.",                                                    // 28
    u"V_Rasterizer::DrawLineList -- DrawPrimitive() failed.",                                                     // 29
    u"V_Rasterizer::DrawLineList -- DrawIndexedPrimitive() failed.",                                              // 30
    u"V_Rasterizer::DrawLineStrip -- DrawPrimitive() failed.",                                                    // 31
    u"V_Rasterizer::DrawLineStrip -- DrawIndexedPrimitive() failed.",                                             // 32
    u"V_Rasterizer::DrawTriangleList -- DrawPrimitive() failed.",                                                 // 33
    u"V_Rasterizer::DrawTriangleList -- DrawIndexedPrimitive() failed.",                                          // 34
    u"V_Rasterizer::DrawTriangleStrip -- DrawPrimitive() failed.",                                                // 35
    u"V_Rasterizer::DrawTriangleStrip -- DrawIndexedPrimitive() failed.",                                         // 36
    u"V_Rasterizer::DrawTriangleFan -- DrawPrimitive() failed.",                                                  // 37
    u"V_Rasterizer::DrawTriangleFan -- DrawIndexedPrimitive() failed.",                                           // 38
    u"V_Rasterizer::InitMatrices -- GetViewport() failed.",                                                       // 39
    u"V_Rasterizer::SetWorldMatrix -- SetTransform() failed.",                                                    // 40
    nullptr,                                                                                                      // 41
    u"V_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTSS_TCI_CAMERASPACEPOSITION failed.",  // 42
    u"V_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTTFF_PROJECTED failed.",               // 43
    u"V_Rasterizer::SetTransform -- SetTransform() failed.",                                                      // 44
    u"V_Rasterizer::SetViewMatrix -- SetTransform() failed.",                                                     // 45
    u"V_Rasterizer::SetViewMatrix with parameters -- SetTransform() failed.",                                     // 46
    u"V_Rasterizer::SetCubeMapViewMatrix -- SetTransform() failed.",                                              // 47
    u"V_Rasterizer::SetProjectionMatrix -- SetTransform() failed.",                                               // 48
    u"V_Rasterizer::SetProjectionMatrix with parameters -- SetTransform() failed.",                               // 49
    u"V_Rasterizer::SetViewport -- SetViewport() failed.",                                                        // 50
    u"V_Rasterizer::EnableZBuffer -- SetRenderState() failed.",                                                   // 51
    u"V_Rasterizer::EnableZWrites -- SetRenderState() failed.",                                                   // 52
    u"V_Rasterizer::SetZCompare -- SetRenderState() failed.",                                                     // 53
    u"V_Rasterizer::SetZBias -- SetRenderState() failed.",                                                        // 54
    u"V_Rasterizer::EnableAlphaBlend -- SetRenderState() failed.",                                                // 55
    u"V_Rasterizer::EnableAlphaTest -- SetRenderState() failed.",                                                 // 56
    u"V_Rasterizer::SetAlphaCompare -- SetRenderState() failed.",                                                 // 57
    u"V_Rasterizer::SetFillMode -- SetRenderState() failed.",                                                     // 58
    u"V_Rasterizer::SetShadeMode -- SetRenderState() failed.",                                                    // 59
    u"V_Rasterizer::SetCullMode -- SetRenderState() failed.",                                                     // 60
    u"V_Rasterizer::EnableNormalizingNormals -- SetRenderState() failed.",                                        // 61
    u"V_Rasterizer::SetDiffuseSource -- SetRenderState() failed.",                                                // 62
    u"V_Rasterizer::SetSpecularSource -- SetRenderState() failed.",                                               // 63
    u"V_Rasterizer::SetAmbientSource -- SetRenderState() failed.",                                                // 64
    u"V_Rasterizer::SetEmissiveSource -- SetRenderState() failed.",                                               // 65
    u"V_Rasterizer::SetBlendModes -- Set source blend failed.",                                                   // 66
    u"V_Rasterizer::SetBlendModes -- Set destination blend failed.",                                              // 67
    u"V_Rasterizer::EnableScissorTest -- SetRenderState() failed.",                                               // 68
    u"V_Rasterizer::SetScissorRect -- SetScissorRect() failed.",                                                  // 69
    u"V_Rasterizer::SetCursorProperties -- SetCursorProperties() failed.",                                        // 70
    u"V_Rasterizer::EnableDithering -- SetRenderState() failed.",                                                 // 71
    u"V_Rasterizer::EnableSpecular -- SetRenderState() failed.",                                                  // 72
    u"V_Rasterizer::EnableLineAntialiasing -- SetRenderState() failed.",                                          // 73
    u"V_Rasterizer::EnableClipping -- SetRenderState() failed.",                                                  // 74
    u"V_Rasterizer::EnableVertexColoring -- SetRenderState() failed.",                                            // 75
    u"V_Rasterizer::SetTextureFactor -- SetRenderState() failed.",                                                // 76
    u"V_Rasterizer::EnableAntialiasing -- SetRenderState() failed.",                                              // 77
    u"V_Rasterizer::EnableLighting -- SetRenderState() failed.",                                                  // 78
    u"V_Rasterizer::EnableColorWrites -- SetRenderState() failed.",                                               // 79
    u"V_Rasterizer::SetAmbientLightColor -- SetRenderState() failed.",                                            // 80
    u"V_Rasterizer::EnableStencilBuffer -- SetRenderState() failed.",                                             // 81
    u"V_Rasterizer::SetStencilCompare -- SetRenderState() failed.",                                               // 82
    u"V_Rasterizer::SetStencilRef -- SetRenderState() failed.",                                                   // 83
    u"V_Rasterizer::SetOnStencilFailMode -- SetRenderState() failed.",                                            // 84
    u"V_Rasterizer::SetOnStencilZFailMode -- SetRenderState() failed.",                                           // 85
    u"V_Rasterizer::SetOnStencilPassMode -- SetRenderState() failed.",                                            // 86
    u"V_Rasterizer::EnableTwoSidedStencilMode -- SetRenderState() failed.",                                       // 87
    u"V_Rasterizer::SetBackFaceStencilCompare -- SetRenderState() failed.",                                       // 88
    u"V_Rasterizer::SetOnBackFaceStencilFailMode -- SetRenderState() failed.",                                    // 89
    u"V_Rasterizer::SetOnBackFaceStencilZFailMode -- SetRenderState() failed.",                                   // 90
    u"V_Rasterizer::SetOnBackFaceStencilPassMode -- SetRenderState() failed.",                                    // 91
    u"V_Rasterizer::SetAlphaTestCompareValue -- SetRenderState() failed.",                                        // 92
    u"V_Rasterizer::SetTexturePan -- SetTransform() failed.",                                                     // 93
    u"V_Rasterizer::SetTextureRotation -- SetTransform() failed.",                                                // 94
    u"V_Rasterizer::SetTextureTransform -- SetTransform() failed.",                                               // 95
    u"V_Rasterizer::SetEnvironmentMapTransform -- SetTransform() failed.",                                        // 96
    u"V_LightManager::EnableLight -- SetLight() failed.",                                                         // 97
    u"V_LightManager::ActivateLight -- LightEnable() failed.",                                                    // 98
    u"V_LightManager::DeactivateLight -- LightEnable() failed.",                                                  // 99
    u"V_LightManager::DeactivateAllLights -- LightEnable() failed.",                                              // 100
    u"V_LightManager::UpdateLight -- SetLight() failed.",                                                         // 101
    u"V_Material::SetAsCurrentMaterial -- SetMaterial() failed.",                                                 // 102
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLOROP) failed.",                          // 103
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAOP) failed.",                          // 104
    u"V_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for 2D texture failed.",                      // 105
    u"V_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for cube map failed.",                        // 106
    u"V_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXCOORDINDEX) failed.",       // 107
    u"V_Material::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXTURETRANSFORMFLAGS) failed.", // 108
    u"V_Material::SetAsCurrentMaterial -- SetTexture() for NULL texture failed.",                                 // 109
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG1) failed.",                        // 110
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG2) failed.",                        // 111
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG0) failed.",                        // 112
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG1) failed.",                        // 113
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG2) failed.",                        // 114
    u"V_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_ALPHAARG0) failed.",                             // 115
    u"V_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_RESULTARG) failed.",                             // 116
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSU) failed.",                         // 117
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSV) failed.",                         // 118
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSW) failed.",                         // 119
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BORDERCOLOR) failed.",                      // 120
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAGFILTER) failed.",                        // 121
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed.",                        // 122
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPFILTER) failed.",                        // 123
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPMAPLODBIAS) failed.",                    // 124
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXMIPLEVEL) failed.",                      // 125
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXANISOTROPY) failed.",                    // 126
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLSCALE) failed.",                    // 127
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLOFFSET) failed.",                   // 128
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT00) failed.",                     // 129
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT01) failed.",                     // 130
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT10) failed.",                     // 131
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT11) failed.",                     // 132
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_CONSTANT) failed.",                         // 133
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_SRGBTEXTURE) failed.",                     // 134
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_ELEMENTINDEX) failed.",                    // 135
    u"V_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_DMAPOFFSET) failed.",                      // 136
    u"V_Material::SetAsCurrentMaterial -- SetRenderState(D3DRS_WRAP) failed.",                                    // 137
    u"V_Texture::Create -- Could not create texture.",                                                            // 138
    u"V_Texture::CreateDynamic -- Could not create dynamic texture.",                                             // 139
    u"V_Texture::CreateDynamic -- Could not create second texture.",                                              // 140
    u"V_Texture::CreateCubeMap -- Could not create cube map.",                                                    // 141
    u"V_Texture::CreateDynamicCubeMap -- Could not create second cubemap.",                                       // 142
    u"V_Texture::CreateZBuffer -- Could not create z buffer texture.",                                            // 143
    u"V_Texture::ReleaseBuffer -- Could not release texture.",                                                    // 144
    u"V_Texture::ReleaseBuffer -- Could not release dynamic texture.",                                            // 145
    u"V_Texture::ReleaseBuffer -- Could not release cube map.",                                                   // 146
    u"V_Texture::ReleaseBuffer -- Could not release dynamic cube map.",                                           // 147
    u"V_Texture::ReleaseBuffer -- Could not release z buffer texture.",                                           // 148
    u"V_Texture::Lock -- Could not lock texture.",                                                                // 149
    u"V_Texture::Lock -- Could not get level description.",                                                       // 150
    u"V_Texture::Unlock -- Could not unlock texture.",                                                            // 151
    u"V_Texture::Lock -- Could not lock cube map.",                                                               // 152
    u"V_Texture::Lock -- Could not get level description.",                                                       // 153
    u"V_Texture::Unlock -- Could not unlock cube map.",                                                           // 154
    u"V_Texture::UpdateDynamic -- UpdateTexture() failed.",                                                       // 155
    u"V_Texture::CopyFrameBuffer -- GetSurfaceLevel() failed.",                                                   // 156
    u"V_Texture::CopyFrameBuffer -- CopyRects() failed.",                                                         // 157
    u"V_Texture::Copy -- GetRenderTargetData() failed.",                                                          // 158
    u"V_Texture::Copy -- UpdateSurface() failed.",                                                                // 159
    u"V_Texture::CopyFiltered -- D3DXLoadSurfaceFromSurface() failed.",                                           // 160
    u"V_Texture::GetSurfaceLevel -- GetSurfaceLevel() failed.",                                                   // 161
    u"V_Texture::CopyFrameBuffer -- Could not release surface level.",                                            // 162
    u"V_VertexBuffer::Create -- Could not create vertex buffer.",                                                 // 163
    u"V_VertexBuffer::ReleaseBuffer -- Could not release vertex buffer.",                                         // 164
    u"V_VertexBuffer::Unlock -- Could not unlock vertex buffer.",                                                 // 165
    u"V_VertexBuffer::SetStreamSource -- SetStreamSource() failed.",                                              // 166
    u"V_VertexBuffer::SetFVFFlags -- SetVertexShader() failed.",                                                  // 167
    u"V_VertexBuffer::SetFVFFlags -- SetFVF() failed.",                                                           // 168
    u"V_VertexBuffer::Direct3DLock -- Could not lock vertex buffer.",                                             // 169
    u"V_IndexBuffer::Create -- Could not create index buffer.",                                                   // 170
    u"V_IndexBuffer::ReleaseBuffer -- Could not release index buffer.",                                           // 171
    u"V_IndexBuffer::Unlock -- Could not unlock index buffer.",                                                   // 172
    u"V_VertexDeclaration::Create -- Could not create vertex declaration.",                                       // 173
    u"V_VertexDeclaration::Kill -- Could not release vertex declaration.",                                        // 174
    u"V_Rasterizer::SetVertexDeclaration -- Could not set vertex declaration.",                                   // 175
    u"V_IndexBuffer::SetIndices -- SetIndices() failed.",                                                         // 176
    u"V_IndexBuffer::Direct3DLock -- Could not lock index buffer.",                                               // 177
    u"V_SwapChain::Create -- Could not create additional swap chain.",                                            // 178
    u"V_SwapChain::Kill -- Could not release additional swap chain.",                                             // 179
    u"V_SwapChain::LockBackBuffer -- GetBackBuffer() failed.",                                                    // 180
    u"V_SwapChain::UnlockBackBuffer -- Release() failed.",                                                        // 181
    u"V_SwapChain::PresentScene -- Present() failed.",                                                            // 182
    nullptr,                                                                                                      // 183
    nullptr,                                                                                                      // 184
    nullptr,                                                                                                      // 185
    nullptr,                                                                                                      // 186
    nullptr,                                                                                                      // 187
    nullptr,                                                                                                      // 188
    nullptr,                                                                                                      // 189
    nullptr,                                                                                                      // 190
    nullptr,                                                                                                      // 191
    nullptr,                                                                                                      // 192
    nullptr,                                                                                                      // 193
    nullptr,                                                                                                      // 194
    nullptr,                                                                                                      // 195
    nullptr,                                                                                                      // 196
    nullptr,                                                                                                      // 197
    nullptr,                                                                                                      // 198
    nullptr,                                                                                                      // 199
    nullptr,                                                                                                      // 200
    nullptr,                                                                                                      // 201
    u"V_Rasterizer::InitDisplayModes -- EnumAdapterModes() failed.",                                              // 202
    u"V_Rasterizer::InitDisplayModes -- No supported display modes found.",                                       // 203
    u"V_Rasterizer::InitDisplayModes -- GetAdapterIdentifier() failed.",                                          // 204
    u"V_Rasterizer::InitDevice -- GetDeviceCaps() failed.",                                                       // 205
    u"V_Rasterizer::CreateDevice -- Reset() failed.",                                                             // 206
    u"V_Rasterizer::EnableFog -- SetRenderState() failed.",                                                       // 207
    u"V_Rasterizer::EnableRangeFog -- SetRenderState() failed.",                                                  // 208
    u"V_Rasterizer::SetFogColor -- SetRenderState() failed.",                                                     // 209
    u"V_Rasterizer::SetFogMode -- SetRenderState() failed.",                                                      // 210
    u"V_Rasterizer::SetFogMode -- SetRenderState() failed.",                                                      // 211
    u"V_Rasterizer::SetFogDensity -- SetRenderState() failed.",                                                   // 212
    u"V_Rasterizer::SetFogDistances -- SetRenderState() failed.",                                                 // 213
    u"V_Rasterizer::SetFogDistances -- SetRenderState() failed.",                                                 // 214
    nullptr,                                                                                                      // 215
    nullptr,                                                                                                      // 216
    nullptr,                                                                                                      // 217
    nullptr,                                                                                                      // 218
    u"V_ShaderEffect::ReleaseBuffer -- Could not release shader effect.",                                         // 219
    u"V_ShaderEffect::BeginShader -- Begin() failed.",                                                            // 220
    u"V_ShaderEffect::EndShader -- End() failed.",                                                                // 221
    u"V_ShaderEffect::BeginShaderPass -- BeginPass() failed.",                                                    // 222
    u"V_ShaderEffect::EndShaderPass -- EndPass() failed.",                                                        // 223
    u"V_ShaderEffect::CommitChanges -- CommitChanges() failed.",                                                  // 224
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetFloat() failed.",                                    // 225
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetMatrix() failed.",                                   // 226
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetVector() failed.",                                   // 227
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetInt() failed.",                                      // 228
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetBool() failed.",                                     // 229
    u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetTexture() failed.",                                  // 230
};

// Used for two cases that GetErrorText treats alike: a code outside the table, and a code inside
// it whose entry is null, such as 41 or 183. The number itself does not appear in the text, but
// the callback still receives it.
const char16_t* const kUnknownError = u"V_Rasterizer -- Unknown error.";

// The index is the texture error code, so a text must keep its place: index 4, for example, is the
// invalid size. Every code below V_TEXTURE_ERROR_TOTAL needs a text here, because
// ReportTextureError appends the entry without testing it for null, unlike GetErrorText with the
// larger table. A code added in the middle of the enumeration needs its text at the same position,
// or all later codes show the wrong one.
const char16_t* const kTextureErrorMessages[V_TEXTURE_ERROR_TOTAL] = {
    u"File could not be loaded.",
    u"Could not load texture from file data.",
    u"Could not get file description.",
    u"Render target texture could not be created.",
    u"Texture is an invalid size.",
    u"Texture format is not supported.",
    u"Could not release texture after error.",
};

// Pairs a result with its explanation. Results are sparse 32-bit values, for example 0x80004005
// for E_FAIL and 0x8876086C for D3DERR_INVALIDCALL, so they cannot serve as an index like the
// error codes and have to be searched for.
struct ResultText
{
    // Compared as a whole value, with its severity and facility bits, so an entry matches exactly
    // one result and not a family of them.
    HRESULT result;
    // Points to a string literal, which lives as long as the program. Nothing has to free it, and
    // ResultTextOf can hand the pointer out without a copy.
    const char16_t* text;
};

// Each text starts with the blank that separates it from the message before it.
const ResultText kResultTexts[] = {
    {E_FAIL, u" An undetermined error occurred inside the Direct3D subsystem."},
    {E_OUTOFMEMORY, u" Direct3D could not allocate sufficient memory to complete the call."},
    {E_INVALIDARG, u" An invalid parameter was passed to the returning function."},
    {D3DERR_OUTOFVIDEOMEMORY, u" Direct3D does not have enough display memory to perform the operation."},
    {D3DERR_WRONGTEXTUREFORMAT, u" The pixel format of the texture surface is not valid. "},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     u" The device does not support a specified texture-blending operation for color values."},
    {D3DERR_UNSUPPORTEDCOLORARG,
     u" The device does not support a specified texture-blending argument for color values."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     u" The device does not support a specified texture-blending operation for the alpha channel."},
    {D3DERR_UNSUPPORTEDALPHAARG,
     u" The device does not support a specified texture-blending argument for the alpha channel."},
    {D3DERR_TOOMANYOPERATIONS,
     u" The application is requesting more texture-filtering operations than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, u" The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, u" The device does not support the specified texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, u" The currently set render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, u" The device does not support the specified texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE,
     u" The current textures cannot be used simultaneously. This generally occurs when a multitexture device "
     u"requires that all palletized textures simultaneously enabled also share the same palette."},
    {D3DERR_DRIVERINTERNALERROR, u" Internal driver error."},
    {D3DERR_NOTFOUND, u" The requested item was not found."},
    {D3DERR_MOREDATA, u" There is more data available than the specified buffer size can hold."},
    {D3DERR_DEVICELOST,
     u" The device is lost and cannot be restored at the current time, so rendering is not possible."},
    {D3DERR_DEVICENOTRESET, u" The device cannot be reset."},
    {D3DERR_NOTAVAILABLE, u" This device does not support the queried technique."},
    {D3DERR_INVALIDDEVICE, u" The requested device type is not valid."},
    {D3DERR_INVALIDCALL, u" The method call is invalid."},
};

// Finds the explanation for a result, for both GetErrorText and ReportTextureError. The pointer is
// never null and stays valid for good. A success value such as S_OK has no entry and is treated
// like any other result the table does not know, so a caller with no real result to give can still
// report an error.
const char16_t* ResultTextOf(HRESULT result)
{
    // A plain search from the front is enough, since it runs only when an error is being reported.
    // The order of the entries has no effect on the outcome as long as no result is listed twice;
    // with a duplicate, the first one would win.
    for (const ResultText& entry : kResultTexts)
    {
        // D3DERR_INVALIDCALL, for example, passes every other entry before it matches the last one
        // and returns its text about the invalid call.
        if (entry.result == result)
            return entry.text;
    }
    // A literal and not a null pointer, because both callers pass the return value straight to
    // AppendWide without testing it.
    return u"";
}

// Null means that nobody is registered, which is also the state at program start, so errors before
// the first SetErrorCallback reach only the box or the debugger output. There is a single slot: a
// second registration replaces the first.
V_RasterizerErrorCallback s_pErrorCallback = nullptr;
// Handed back unchanged as the first argument of the callback and never interpreted here. If it
// carries an address, the object behind it belongs to whoever registered it and has to live until
// another registration replaces it.
uintptr_t s_ErrorCallbackContext = 0;
// Never changed by the system; the switch exists so that a build can keep error boxes quiet.
bool s_ShowErrorBoxes = true;
// A report while a box is up goes to the debugger output: a device failing every frame would otherwise stack boxes
// without end.
bool s_ShowingErrorBox = false;
} // namespace

// Builds the whole text without showing it or changing any state here. The parts come in a fixed
// order: the message of the code, the explanation of the failure, then the driver hint. Code 166
// with D3DERR_INVALIDCALL gives "V_VertexBuffer::SetStreamSource -- SetStreamSource() failed. The
// method call is invalid.", a blank line and the hint. Codes 0 and 3 take their explanation from
// the device layer instead of from the result.
V_String V_Rasterizer::GetErrorText(V_RASTERIZER_ERROR error, HRESULT result)
{
    // The lower bound is exclusive: V_RASTERIZER_ERROR_INVALID is itself no reportable code.
    // V_RASTERIZER_ERROR_TOTAL is the size of the table and so lies just past the last usable
    // index.
    V_ASSERT((error > V_RASTERIZER_ERROR_INVALID) && (error < V_RASTERIZER_ERROR_TOTAL));
    // The same range test again, this time as a value, so that a bad code cannot index the table
    // even where the assertion lets the program go on. Error reporting should still produce a text
    // when its own input is wrong.
    const bool valid = error > V_RASTERIZER_ERROR_INVALID && error < V_RASTERIZER_ERROR_TOTAL;
    // Null can come from either side: from a code out of range, or from an entry that has no
    // message. Code 166 picks a text, code 190 picks a null entry, and a code equal to
    // V_RASTERIZER_ERROR_TOTAL never touches the table.
    const char16_t* message = valid ? kErrorMessages[error] : nullptr;
    V_String text;
    // Resolves both null cases in one place, so AppendWide always gets a real string. The messages
    // end without a line break, which lets an explanation continue on the same line.
    text.AppendWide(message != nullptr ? message : kUnknownError);
    // The device is made by the system's OpenGL driver: what it was asked and what it answered tell more than a
    // result code.
    if (error == 0 || error == 3)
    {
        // Kept in a local because the text is used twice, once for the test and once for the
        // append. The result parameter plays no part for these two codes; it still goes to the
        // callback when the report came through ReportError.
        const std::u16string failure = D3D9DescribeLastFailure();
        // When the device layer has nothing to tell, the separating line breaks are left out as
        // well, and the message is followed directly by the hint.
        if (!failure.empty())
        {
            // Sets the driver's account apart as a paragraph of its own. The explanations from
            // kResultTexts need no such break, since each brings the blank that joins it to the
            // message.
            text.AppendWide(u"\n\n");
            // The pointer from c_str() belongs to the local string, so the append has to happen
            // inside this block, before that string is destroyed.
            text.AppendWide(failure.c_str());
        }
    }
    else
        text.AppendWide(ResultTextOf(result));
    // Added for every code, known or not. It opens with its own blank line because the tables'
    // texts do not end in one, and it closes with a line break that the debugger output in
    // ReportError relies on to end the entry.
    text.AppendWide(u"\n\nPlease make sure the system's OpenGL driver is installed and up to date.\n");
    // Returned by value, so the caller owns the text and a later or nested report cannot alter it.
    return text;
}

// Only tells of the failure: it returns nothing and undoes nothing. The caller has to decide what
// its own state should be afterwards, as ClearStreamSource does by keeping the buffer recorded and
// BindStreamBuffer by recording it before the call. The callback comes last, so it runs after the
// box has been closed.
void V_Rasterizer::ReportError(V_RASTERIZER_ERROR error, HRESULT result)
{
    // Built ahead of the choice between box and debugger output because both use it. The local
    // also keeps the buffer alive that GetBuffer() hands to those calls. A nested report builds
    // its own text and leaves this one alone.
    const V_String text = GetErrorText(error, result);
    // This switch covers the debugger output too. With it off, a report goes to the callback
    // alone, and without a callback it leaves no trace.
    if (s_ShowErrorBoxes)
    {
        // Nested reports happen when something draws while the box is waiting. Suppose code 166
        // has its box up and code 176 is reported: 176 goes to the debugger output and its
        // callback runs at once, while the callback for 166 still waits until the user closes the
        // box.
        if (s_ShowingErrorBox)
        {
            // Stands in for the title of the box, so that the entry can be recognized among other
            // debugger output.
            V_Debug::OutputString(u"V_Rasterizer Error: ");
            // No line break is added here, since the text from GetErrorText already ends with one
            // and the next entry starts on a fresh line.
            V_Debug::OutputString(text.GetBuffer());
        }
        else
        {
            // Has to be set before the box opens. A message box keeps dispatching window messages
            // while it waits, so a window procedure can draw, fail and come back into this method
            // during the call below.
            s_ShowingErrorBox = true;
            // The output window owns the box, which keeps the box in front of it and blocks input
            // to that window until the box is closed. With only an OK button there is no choice to
            // evaluate, so the return value is ignored.
            MessageBoxW(m_hOutputWindow, text.GetBuffer(), u"V_Rasterizer Error", MB_OK);
            // Cleared as soon as the call returns; left set, it would send every later report to
            // the debugger output and no box would appear again. It is also cleared before the
            // callback below, so an error raised inside the callback of this outer report can open
            // a box.
            s_ShowingErrorBox = false;
        }
    }
    // Runs for every report, whether it was shown in a box, written to the debugger output or kept
    // quiet. The callback gets the code and the result as they came in, including a code outside
    // the table, and not the finished text. A callback that causes another error is entered again
    // before its first call has returned, so it must be able to cope with that.
    if (s_pErrorCallback != nullptr)
        s_pErrorCallback(s_ErrorCallbackContext, error, result);
}

// Puts a failed texture load into one line: the fixed origin, the file, the reason and the
// explanation of the result. For a file named a.dds and the text at index 4, it reads
// "V_Texture::Create -- a.dds -- Texture is an invalid size.", followed by what ResultTextOf
// finds. The registered callback hears nothing of these errors; the box is their only outlet.
void V_Rasterizer::ReportTextureError(V_TEXTURE_ERROR error, HRESULT result, const V_String& fileName)
{
    // Texture errors count in their own range, separate from the rasterizer's codes. The same
    // number means something different in each, so a code must go to the report method it belongs
    // to.
    V_ASSERT((error > V_TEXTURE_ERROR_INVALID) && (error < V_TEXTURE_ERROR_TOTAL));
    // Keeps the range test as a value for the choice of text below, in the same way as
    // GetErrorText, so that a bad code still yields a complete message.
    const bool valid = error > V_TEXTURE_ERROR_INVALID && error < V_TEXTURE_ERROR_TOTAL;
    V_String text;
    // The origin is part of this text and not of the table entries, which is why those entries,
    // unlike the ones in kErrorMessages, name no method.
    text.AppendWide(u"V_Texture::Create -- ");
    // The name is appended just as the caller passed it, with no check that it is filled; the
    // separators on both sides stay in place either way.
    text.Append(fileName);
    text.AppendWide(u" -- ");
    // The table is read only when the code is valid, because the conditional evaluates just the
    // chosen side. The fallback is shorter than kUnknownError, since the origin already stands at
    // the start of the line.
    text.AppendWide(valid ? kTextureErrorMessages[error] : u"Unknown error.");
    // Needs no separator, as the explanation brings its own leading blank: E_OUTOFMEMORY continues
    // the line with the sentence about insufficient memory. The driver hint of GetErrorText is not
    // added here.
    text.AppendWide(ResultTextOf(result));
    text.AppendWide(u"\n");
    // The box has a title of its own, so the user can tell a texture that failed to load from a
    // failed device call. The method returns only after the box is closed, which holds up the
    // loading code for that time.
    MessageBoxW(m_hOutputWindow, text.GetBuffer(), u"V_Texture Error", MB_OK);
}

// Replaces the registered callback together with its context; the earlier pair is not returned, so
// a caller that wants it back has to remember it. Passing null ends the notifications. Errors
// reported before the registration are not delivered afterwards.
void V_Rasterizer::SetErrorCallback(V_RasterizerErrorCallback callback, uintptr_t context)
{
    // The callback and the context belong together but are stored one after the other. A report
    // that ran between the two assignments would call the new callback with the old context, so
    // registration has to happen while no report can be under way.
    s_pErrorCallback = callback;
    // Stored even when the callback is null; ReportError tests only the callback and then leaves
    // this value unread.
    s_ErrorCallbackContext = context;
}
