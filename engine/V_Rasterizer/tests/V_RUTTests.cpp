/*
 * Checks the shared buffers' layout and the flat shapes drawn from them: lines, axes, triangles,
 * grids and splines. Most tests draw a shape, compare the number of DrawPrimitive calls, then read
 * the buffer back to see which vertices the last fill left there. The last test draws into a real
 * frame, saves it as a picture and compares one pixel. The fixture keeps a scene open around each
 * test.
 */
#include "V_RUTTestBuffers.h"
#include "V_RasterizerTestDevice.h"

#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTAxis.h"
#include "V_Rasterizer/rut/V_RUTGrid.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTTriangle.h"
#include "V_Rasterizer/rut/V_RUTVectorSpline.h"
#include "V_Standard/geometry/V_VectorSpline.h"

#include <gtest/gtest.h>
#include <vector>

using V_RasterizerTest::FrameBufferPixels;
using V_RasterizerTest::RasterizerFixture;
using V_RUTTestBuffers::Vertices;

namespace
{
class V_RUTTest : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_RUT::CreateBuffers());
        // With lighting on, the fixed pipeline would compute colours from lights and normals; off,
        // the vertex colours reach the frame unchanged.
        V_Rasterizer::EnableLighting(false);
        V_Rasterizer::EnableZBuffer(false);
        V_Rasterizer::BeginScene();
        // Comes last, so that the calls made by the setup above are not counted in a test.
        m_pCalls->Reset();
    }

    void TearDown() override
    {
        // The scene has to end while the base fixture's device still exists.
        V_Rasterizer::EndScene();
        RasterizerFixture::TearDown();
    }

    // Counts plain draws only; an indexed draw would not show here.
    UINT Draws() { return m_pCalls->Calls(D3D9CALL_DrawPrimitive); }
};
} // namespace

TEST_F(V_RUTTest, SharedBuffersHaveTheSizesAndFormatsOfTheirShapes)
{
    const V_VertexBuffer* sphere = V_VertexBufferManager::GetRUTVertexBuffer(17);
    EXPECT_EQ(sphere->GetNumVertices(), 642u);
    // 12 bytes of position, 12 of normal, 4 each for the two colours and 8 for one pair of texture
    // coordinates make 40.
    EXPECT_EQ(sphere->GetStride(), 40u);
    EXPECT_EQ(sphere->GetFVFFlags(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
                                                        D3DFVF_SPECULAR | D3DFVF_TEX1));
    EXPECT_TRUE(sphere->IsDynamic());
    EXPECT_TRUE(sphere->IsWriteOnly());
    EXPECT_EQ(V_VertexBufferManager::GetRUTVertexBuffer(13)->GetNumVertices(), 24576u);
    EXPECT_EQ(V_IndexBufferManager::GetRUTIndexBuffer(9)->GetNumIndices(), 11520u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_CreateVertexBuffer), 0u) << "made in SetUp, before the counter reset";
}

TEST_F(V_RUTTest, LinesAxesAndTrianglesFillTheirBufferAndDrawOnce)
{
    V_RUTLine::DrawBlended(V_Vector(1, 2, 3), V_Vector(4, 5, 6), V_COLOR_RED, V_COLOR_BLUE);
    const std::vector<V_RUTColorVertex> line = Vertices(V_RUT_VB_LINE, 2);
    EXPECT_EQ(line[1].z, 6.0f);
    EXPECT_EQ(line[0].color, V_COLOR_RED.GetPacked());
    EXPECT_EQ(line[1].color, V_COLOR_BLUE.GetPacked());

    V_RUTAxis::Draw(2.0f);
    const std::vector<V_RUTColorVertex> axis = Vertices(V_RUT_VB_AXIS, 6);
    // Each axis is a pair of vertices, start then end, in the order x, y, z. Vertex 3 is therefore
    // the end of the y axis and vertex 5 that of the z axis.
    EXPECT_EQ(axis[3].y, 2.0f);
    EXPECT_EQ(axis[3].color, V_COLOR_GREEN.GetPacked());
    EXPECT_EQ(axis[5].z, 2.0f);

    V_RUTTriangle::Draw(V_Vector(0, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 1, 0), V_COLOR_WHITE);
    EXPECT_EQ(Draws(), 3u);
}

TEST_F(V_RUTTest, GridLinesAndPointsDrawInFillsOfTheBuffer)
{
    struct Case
    {
        uint32_t columns;
        uint32_t rows;
        UINT draws;
    };
    // 600 lines are one list of 512 and one of 88; 512 lines fit one fill exactly.
    const Case cases[] = {{299, 299, 2}, {255, 255, 1}, {256, 255, 2}, {1, 1, 1}};
    // A grid has (columns + 1) + (rows + 1) lines. 255 x 255 gives 512 and fills the buffer once;
    // 256 x 255 gives 513, and the one line left over costs a second draw.
    for (const Case& c : cases)
    {
        m_pCalls->Reset();
        V_RUTGrid::DrawLines(c.columns, c.rows, 1.0f, V_COLOR_WHITE);
        EXPECT_EQ(Draws(), c.draws) << c.columns << " x " << c.rows;
    }
    // Two columns and one row of size 2 span x from -2 to 2 and y from -1 to 1. The 2 lines along
    // x take vertices 0 to 3, the 3 lines along y vertices 4 to 9.
    V_RUTGrid::DrawLines(2, 1, 2.0f, V_COLOR_WHITE);
    const std::vector<V_RUTColorVertex> lines = Vertices(V_RUT_VB_GRID, 10);
    EXPECT_EQ(lines[0].x, -2.0f) << "centred on the origin";
    EXPECT_EQ(lines[0].y, -1.0f);
    EXPECT_EQ(lines[1].x, 2.0f);
    EXPECT_EQ(lines[4].x, -2.0f) << "then the lines along y";
    EXPECT_EQ(lines[5].y, 1.0f);

    m_pCalls->Reset();
    V_RUTGrid::DrawPoints(40, 30, 0.5f, V_COLOR_WHITE);
    EXPECT_EQ(Draws(), 2u) << "41 x 31 = 1271 points: 1024, then 247";
    // The second fill starts at the front of the buffer again, so its first vertex is point 1024 =
    // 24 x 41 + 40. Points are not centred as lines are, so it lies at (20, 12).
    const std::vector<V_RUTColorVertex> points = Vertices(V_RUT_VB_GRID, 2);
    EXPECT_EQ(points[0].x, 40 * 0.5f) << "point 1024 is column 40 of row 24, counted from the origin";
    EXPECT_EQ(points[0].y, 24 * 0.5f);
}

TEST_F(V_RUTTest, ASplineOfThreePointsInFourStepsIsAStripOfElevenVertices)
{
    V_VectorSpline spline;
    spline.AddControlPoint(V_Vector(0, 0, 0));
    spline.AddControlPoint(V_Vector(4, 0, 0));
    spline.AddControlPoint(V_Vector(4, 4, 0));
    spline.ComputeTangents(false);
    // Zero steps would give no samples, so nothing may be drawn.
    V_RUTVectorSpline::Draw(spline, 0, V_COLOR_WHITE);
    EXPECT_EQ(Draws(), 0u);
    V_RUTVectorSpline::Draw(spline, 4, V_COLOR_WHITE);
    EXPECT_EQ(Draws(), 1u);
    // One vertex for the start, then 5 samples (4 steps and both ends) for each of the 2 segments:
    // 1 + 2 x 5 = 11. The first segment fills 1 to 5, the second 6 to 10.
    const std::vector<V_RUTColorVertex> strip = Vertices(V_RUT_VB_SPLINE, 11);
    EXPECT_EQ(strip[0].x, 0.0f);
    EXPECT_EQ(strip[1].x, 0.0f) << "the segment's first sample repeats its start";
    EXPECT_EQ(strip[5].x, 4.0f);
    EXPECT_EQ(strip[10].y, 4.0f);
    EXPECT_EQ(strip[6].x, strip[5].x) << "the second segment starts where the first ended";
}

TEST_F(V_RUTTest, ShapesShowInTheFrame)
{
    // Identity transforms: clip space, +y up. The triangle faces the viewer counter-clockwise.
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        m_pDevice->SetTransform(state, &identity);
    V_RUTTriangle::Draw(V_Vector(-0.9f, -0.9f, 0.5f), V_Vector(-0.1f, -0.9f, 0.5f), V_Vector(-0.9f, -0.1f, 0.5f),
                        V_COLOR_YELLOW);
    // Eight cells of 0.1 reach from -0.4 to 0.4. The triangle's long side lies on x + y = -1 and
    // the grid's nearest corner at -0.8, so the grid does not paint over the triangle.
    V_RUTGrid::DrawLines(8, 8, 0.1f, V_COLOR_WHITE);
    V_RUTLine::DrawBlended(V_Vector(0.1f, 0.1f, 0.5f), V_Vector(0.9f, 0.9f, 0.5f), V_COLOR_RED, V_COLOR_BLUE);
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rut-shapes", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // Rows run from the top, so height - 40 is near the bottom, where the triangle has its right
    // angle. Setting the alpha bits leaves only the colour to compare.
    EXPECT_EQ(frame[static_cast<size_t>(height - 40) * width + 40] | 0xFF000000, V_COLOR_YELLOW.GetPacked());
}
