// A software reference of what the device draws, for tests that read the
// back buffer and compare it with pictures computed here.
//
// Everything is worked out afresh in double precision: the reference makes
// its own matrices from a scene's parameters (row-vector 4 x 4, as the
// device takes them), clips at the near plane, and rasterises with the
// rules of Direct3D 9: pixel centres at integer screen coordinates, the
// top-left fill rule, depth interpolated linearly in screen space and every
// other vertex output interpolated perspective-correct.  A pixel's colour
// comes from a test's shading function over the interpolated outputs;
// alpha test, fog and the frame blend follow.  Helpers give bilinear
// sampling of magnified textures, per-vertex lighting and the fog factor as
// the device's vertex programs compute them, and the frame blend of each
// material op.
//
// Comparing a read-back frame with the reference skips pixels within 1.5
// pixels of an edge of any triangle the reference drew, or of a line where
// two surfaces meet in depth: coverage there depends on rounding that
// neither side specifies.  Every other pixel must
// match within a tolerance per channel, and the number of covered pixels
// (pixels that differ from the clear colour) within a share of the
// reference's.
#pragma once
#include <stdint.h>
#include <functional>
#include <string>
#include <vector>

struct RefVec3 {
    double x, y, z;
};
struct RefVec4 {
    double x, y, z, w;
};
struct RefColor {
    double r, g, b, a;
};

// ---- vectors and matrices (row vectors: p' = p . M) ----
struct RefMatrix {
    double m[4][4];
};
RefMatrix RefIdentity();
// a applied first, then b.
RefMatrix RefMul(const RefMatrix& a, const RefMatrix& b);
RefMatrix RefTranslation(double x, double y, double z);
RefMatrix RefScaling(double x, double y, double z);
// Turns by angle (radians) about a unit axis: x toward y for the z axis.
RefMatrix RefRotation(const RefVec3& axis, double angle);
// Left-handed camera: x right, y up, z toward the target.
RefMatrix RefLookAt(const RefVec3& eye, const RefVec3& target, const RefVec3& up);
// Perspective projection of the rectangle (x0, y0)-(x1, y1) seen at the far
// distance: w is the view depth, depth 0 at far / 1024 and 1 at far.
RefMatrix RefPerspective(double x0, double y0, double x1, double y1, double farDistance);
// Orthographic projection of the rectangle; depth is view z / far.
RefMatrix RefOrtho(double x0, double y0, double x1, double y1, double farDistance);
RefVec4 RefTransform(const RefVec4& p, const RefMatrix& m);
RefVec3 RefTransformPoint(const RefVec3& p, const RefMatrix& m);
// The 3 x 3 part only.
RefVec3 RefTransformVector(const RefVec3& v, const RefMatrix& m);
double RefDot(const RefVec3& a, const RefVec3& b);
RefVec3 RefSub(const RefVec3& a, const RefVec3& b);
RefVec3 RefNormalize(const RefVec3& v);
double RefLength(const RefVec3& v);

// ---- colours ----
RefColor RefFromArgb(uint32_t argb);
// Clamped to 0..1 and rounded to bytes.
uint32_t RefToArgb(const RefColor& c);
RefColor RefModulate(const RefColor& a, const RefColor& b);

// ---- textures ----
// ARGB texels, top row first.  Samples the top level bilinearly around
// Direct3D 9 texel centres (u * width - 0.5), wrapping or clamping.
struct RefTexture {
    unsigned width = 0, height = 0;
    std::vector<uint32_t> texels;
    bool clampU = false, clampV = false;
    RefColor Sample(double u, double v) const;
};

// ---- lighting and fog, as the generated vertex programs work them out ----
struct RefLight {
    bool omni = false;
    RefVec3 vector = {0, 0, 1};        // direction the light travels, or the position
    RefColor colour = {0, 0, 0, 0};    // channel bytes x intensity / 255
    RefColor ambient = {0, 0, 0, 0};
    double range = 0;                  // far distance of an omni light
};
// The colour of a light as the renderer keeps it: each byte of the ARGB
// word's low three times intensity / 255.
RefColor RefLightColour(uint32_t argb, double intensity);
// Diffuse vertex colour: the lights' ambient sum, plus per directional
// light max(0, N . -dir) x colour, plus per omni light within its range
// max(0, N . L) / distance x (range / 32) x colour; alpha 1.  Not clamped.
RefColor RefLightVertex(const RefVec3& worldPosition, const RefVec3& worldNormal, const std::vector<RefLight>& lights);
// The fog factor of a view depth for linear fog from start to end (1 no
// fog, 0 all fog); the rasteriser clamps it per pixel.
double RefFogFactor(double viewDepth, double fogStart, double fogEnd);

// ---- frame blend ----
// Direct3D 9 blend factors.
enum : unsigned {
    REF_BLEND_ZERO = 1,
    REF_BLEND_ONE = 2,
    REF_BLEND_SRCCOLOR = 3,
    REF_BLEND_INVSRCCOLOR = 4,
    REF_BLEND_SRCALPHA = 5,
    REF_BLEND_INVSRCALPHA = 6,
    REF_BLEND_DESTALPHA = 7,
    REF_BLEND_INVDESTALPHA = 8,
    REF_BLEND_DESTCOLOR = 9,
    REF_BLEND_INVDESTCOLOR = 10,
};
enum : unsigned { REF_CULL_NONE = 1, REF_CULL_CW = 2, REF_CULL_CCW = 3 };
enum : unsigned { REF_CMP_LESSEQUAL = 4, REF_CMP_GREATEREQUAL = 7 };

struct RefState {
    unsigned cull = REF_CULL_NONE;
    bool depthTest = true;
    bool depthWrite = true;
    bool blend = false;
    unsigned src = REF_BLEND_ONE, dest = REF_BLEND_ZERO;
    bool alphaTest = false;
    unsigned alphaFunc = REF_CMP_GREATEREQUAL;
    unsigned alphaRef = 0;
    int fogVarying = -1;               // the output holding the fog factor, -1 no fog
    uint32_t fogColour = 0;
};
// The blend, alpha test and fog colour of a material's frame op (the op of
// its first layer) with the device's fog colour.
RefState RefFrameOp(unsigned op, uint32_t deviceFogColour);

// ---- the rasteriser ----
enum : unsigned { REF_VARYINGS = 12 };
struct RefVertex {
    RefVec4 clip;                      // after the projection
    double v[REF_VARYINGS];            // outputs to interpolate
};
typedef std::function<RefColor(const double* v)> RefShader;

class RefTarget {
public:
    RefTarget(unsigned width, unsigned height, uint32_t clearArgb);
    // A triangle list.
    void Draw(const std::vector<RefVertex>& vertices, const RefState& state, const RefShader& shader);

    unsigned width, height;
    uint32_t clear;
    std::vector<uint32_t> pixels;      // ARGB, top row first
    std::vector<double> depth;
    std::vector<uint8_t> nearEdge;     // within 1.5 pixels of an edge drawn

private:
    void Triangle(const RefVertex& a, const RefVertex& b, const RefVertex& c, const RefState& state,
                  const RefShader& shader);
    void MarkEdge(double x0, double y0, double x1, double y1);
};

// ---- comparison ----
struct RefComparison {
    unsigned compared = 0;             // pixels away from edges
    unsigned mismatched = 0;
    unsigned referenceCovered = 0;
    unsigned deviceCovered = 0;
    unsigned worstX = 0, worstY = 0;
    int worstDifference = 0;
    uint32_t worstReference = 0, worstDevice = 0;
    bool Passed(unsigned coverageShare = 100) const;
    std::string Describe() const;
};
// tolerance per channel (0-255); the coverage share is 1 / coverageShare.
RefComparison RefCompare(const RefTarget& reference, const uint32_t* device, int tolerance = 6);
