// The software reference: matrices, sampling, lighting, fog, the frame blend
// of material ops, the rasteriser and the comparison with a read-back
// frame.  See dx9ref.h for the rules it draws by.
#include "tests/engine/gr/dx9/dx9ref.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>

// ---- vectors and matrices ----

RefMatrix RefIdentity() {
    RefMatrix r = {};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1;
    return r;
}

// Points are row vectors, so RefMul(a, b) applies a first and b second. A world, view, projection
// chain is therefore multiplied in that order.
RefMatrix RefMul(const RefMatrix& a, const RefMatrix& b) {
    // The zero start matters, since the loops below add into r.
    RefMatrix r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

RefMatrix RefTranslation(double x, double y, double z) {
    RefMatrix r = RefIdentity();
    // The offset goes into row 3 because RefTransform multiplies a row vector by the matrix; the
    // point's w of 1 picks this row up.
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

RefMatrix RefScaling(double x, double y, double z) {
    RefMatrix r = RefIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

RefMatrix RefRotation(const RefVec3& axis, double angle) {
    // Rodrigues' rotation of column vectors, written transposed.
    double c = cos(angle), s = sin(angle), t = 1 - c;
    // The axis is used as given, so it must have unit length; otherwise the result scales and
    // skews. A quarter turn about (0, 0, 1) takes (1, 0, 0) to (0, 1, 0).
    double x = axis.x, y = axis.y, z = axis.z;
    double col[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                        {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    RefMatrix r = RefIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[j][i] = col[i][j];
    return r;
}

// Builds a left-handed view: the line from eye to target becomes +z, up x f becomes +x, and the
// eye lands at the origin. If up is parallel to the view line, s is the zero vector, and view x
// and y collapse to 0.
RefMatrix RefLookAt(const RefVec3& eye, const RefVec3& target, const RefVec3& up) {
    RefVec3 f = RefNormalize(RefSub(target, eye));
    RefVec3 s = RefNormalize({up.y * f.z - up.z * f.y, up.z * f.x - up.x * f.z, up.x * f.y - up.y * f.x});
    // f and s are perpendicular unit vectors, so their cross product needs no normalising.
    RefVec3 u = {f.y * s.z - f.z * s.y, f.z * s.x - f.x * s.z, f.x * s.y - f.y * s.x};
    RefMatrix r = RefIdentity();
    const RefVec3* axes[3] = {&s, &u, &f};
    for (int j = 0; j < 3; ++j) {
        r.m[0][j] = axes[j]->x;
        r.m[1][j] = axes[j]->y;
        r.m[2][j] = axes[j]->z;
        // Takes the eye's own coordinate along this axis off every point, which is the inverse of
        // moving the camera there.
        r.m[3][j] = -RefDot(*axes[j], eye);
    }
    return r;
}

// x0..x1 and y0..y1 are the edges of the view rectangle at farDistance, not at the near plane: at
// view z = farDistance the point x = x1 lands on clip x / w = 1. The rectangle may be off centre
// but must not have zero width or height.
RefMatrix RefPerspective(double x0, double y0, double x1, double y1, double farDistance) {
    // The near plane hangs on the far one: a far distance of 2048 puts it at 2.
    double n = farDistance / 1024.0;
    RefMatrix r = {};
    r.m[0][0] = 2 * farDistance / (x1 - x0);
    r.m[2][0] = -(x1 + x0) / (x1 - x0);
    r.m[1][1] = 2 * farDistance / (y1 - y0);
    r.m[2][1] = -(y1 + y0) / (y1 - y0);
    // With the next term this maps view z = n to depth 0 and z = farDistance to depth 1 after the
    // divide by w.
    r.m[2][2] = farDistance / (farDistance - n);
    r.m[3][2] = -n * farDistance / (farDistance - n);
    // w takes the view depth, which the divide and the perspective-correct varyings in Triangle
    // rely on.
    r.m[2][3] = 1;
    return r;
}

RefMatrix RefOrtho(double x0, double y0, double x1, double y1, double farDistance) {
    RefMatrix r = RefIdentity();
    r.m[0][0] = 2 / (x1 - x0);
    r.m[3][0] = -(x1 + x0) / (x1 - x0);
    r.m[1][1] = 2 / (y1 - y0);
    r.m[3][1] = -(y1 + y0) / (y1 - y0);
    // Depth is linear here and starts at the eye: view z = 0 gives 0, farDistance gives 1. w stays
    // 1 from the identity.
    r.m[2][2] = 1 / farDistance;
    return r;
}

RefVec4 RefTransform(const RefVec4& p, const RefMatrix& m) {
    double in[4] = {p.x, p.y, p.z, p.w}, out[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            out[j] += in[k] * m.m[k][j];
    return {out[0], out[1], out[2], out[3]};
}

RefVec3 RefTransformPoint(const RefVec3& p, const RefMatrix& m) {
    // The resulting w is dropped without a divide, so this suits affine matrices but not a
    // perspective one.
    RefVec4 r = RefTransform({p.x, p.y, p.z, 1}, m);
    return {r.x, r.y, r.z};
}

RefVec3 RefTransformVector(const RefVec3& v, const RefMatrix& m) {
    // With w = 0 the translation row has no effect. The length is not restored, so a normal sent
    // through a scaling matrix comes back scaled.
    RefVec4 r = RefTransform({v.x, v.y, v.z, 0}, m);
    return {r.x, r.y, r.z};
}

double RefDot(const RefVec3& a, const RefVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

RefVec3 RefSub(const RefVec3& a, const RefVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double RefLength(const RefVec3& v) {
    return sqrt(RefDot(v, v));
}

RefVec3 RefNormalize(const RefVec3& v) {
    double l = RefLength(v);
    // A zero vector comes back unchanged, so nothing is divided by zero; callers cannot count on
    // unit length for such input.
    return l > 0 ? RefVec3{v.x / l, v.y / l, v.z / l} : v;
}

// ---- colours and textures ----

RefColor RefFromArgb(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
            (argb >> 24) / 255.0};
}

static unsigned Byte(double v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    // Rounds to the nearest step, so a byte that went through RefFromArgb comes back as itself,
    // and 0.5 becomes 128 (127.5 + 0.5).
    return (unsigned)floor(v * 255.0 + 0.5);
}

// Byte clamps each channel, so sums above 1 from an additive blend saturate at 255 and do not
// spill into the neighbouring channel.
uint32_t RefToArgb(const RefColor& c) {
    return (Byte(c.a) << 24) | (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b);
}

RefColor RefModulate(const RefColor& a, const RefColor& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Turns a texel index that may lie outside the texture into a valid one. The size must not be
// zero.
static unsigned Address(long i, unsigned size, bool clamp) {
    if (clamp)
        return (unsigned)std::min<long>(std::max<long>(i, 0), (long)size - 1);
    // The remainder keeps the sign of i, hence the correction below: with size 4, index -1 gives
    // -1 and then 3, the last texel.
    long m = i % (long)size;
    return (unsigned)(m < 0 ? m + (long)size : m);
}

// Bilinear filter over the four texels around the point, from one level of texels stored row by
// row.
RefColor RefTexture::Sample(double u, double v) const {
    if (clampU)
        u = std::min(std::max(u, 0.0), 1.0);
    if (clampV)
        v = std::min(std::max(v, 0.0), 1.0);
    // Texel centres lie at half steps, so half a texel is taken off. With width 2, u = 0.5 gives x
    // = 0.5, an even mix of texels 0 and 1; u = 0 gives x = -0.5, which mixes the last and first
    // texels when wrapping and reads only texel 0 when clamping.
    double x = u * width - 0.5, y = v * height - 0.5;
    // floor, not a cast, because x can be negative: -0.5 must give index -1 with weight 0.5, while
    // truncation would give index 0.
    double fx = floor(x), fy = floor(y);
    double wx = x - fx, wy = y - fy;
    long ix = (long)fx, iy = (long)fy;
    RefColor out = {0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            double w = (dx ? wx : 1 - wx) * (dy ? wy : 1 - wy);
            RefColor t = RefFromArgb(
                texels[Address(iy + dy, height, clampV) * width + Address(ix + dx, width, clampU)]);
            out.r += w * t.r;
            out.g += w * t.g;
            out.b += w * t.b;
            out.a += w * t.a;
        }
    }
    return out;
}

// ---- lighting and fog ----

RefColor RefLightColour(uint32_t argb, double intensity) {
    // Not clamped, so an intensity above 1 gives channels above 1.
    return {((argb >> 16) & 0xFF) * intensity / 255.0, ((argb >> 8) & 0xFF) * intensity / 255.0,
            (argb & 0xFF) * intensity / 255.0, 0};
}

RefColor RefLightVertex(const RefVec3& position, const RefVec3& normal, const std::vector<RefLight>& lights) {
    // Alpha starts at 1 and no light changes it. The colour sum is not clamped here, so several
    // lights can take it above 1.
    RefColor sum = {0, 0, 0, 1};
    for (const RefLight& l : lights) {
        // Ambient counts for every light in the list, even an omni light whose range does not
        // reach the vertex.
        sum.r += l.ambient.r;
        sum.g += l.ambient.g;
        sum.b += l.ambient.b;
        double k = 0;
        if (!l.omni) {
            // For a directional light, vector is the direction the light travels, so it is negated
            // to point back at the source. Surfaces facing away get 0, not negative light.
            k = std::max(0.0, -RefDot(normal, l.vector));
        } else {
            RefVec3 toLight = RefSub(l.vector, position);
            double d = RefLength(toLight);
            // d > 0 keeps a vertex at the light's own position from dividing by zero; such a
            // vertex gets only the ambient part.
            if (d > 0 && d < l.range)
                k = std::max(0.0, RefDot(normal, RefNormalize(toLight))) / d * (l.range / 32.0);
        }
        sum.r += k * l.colour.r;
        sum.g += k * l.colour.g;
        sum.b += k * l.colour.b;
    }
    return sum;
}

double RefFogFactor(double viewDepth, double fogStart, double fogEnd) {
    // 1 means no fog and 0 full fog: start 100, end 300 and depth 150 give 0.75. The value is left
    // unclamped; Triangle clamps the fog varying per pixel, after interpolation. Clamping at the
    // vertices would bend the ramp across a triangle that spans the start or the end. The two
    // distances must differ.
    return (fogEnd - viewDepth) / (fogEnd - fogStart);
}

// ---- frame blend ----

RefState RefFrameOp(unsigned op, uint32_t deviceFogColour) {
    // Source, destination and alpha test (0 none, 1 greater-equal, 2
    // less-equal) of the frame blend of each op.
    static const struct {
        unsigned src, dest, test;
    } ops[24] = {
        {REF_BLEND_ONE, REF_BLEND_ZERO, 0},              {REF_BLEND_ONE, REF_BLEND_ZERO, 1},
        {REF_BLEND_ONE, REF_BLEND_ZERO, 2},              {REF_BLEND_ONE, REF_BLEND_ONE, 0},
        {REF_BLEND_SRCALPHA, REF_BLEND_ONE, 1},          {REF_BLEND_ONE, REF_BLEND_SRCALPHA, 1},
        {REF_BLEND_ONE, REF_BLEND_INVSRCCOLOR, 0},       {REF_BLEND_SRCALPHA, REF_BLEND_INVSRCALPHA, 1},
        {REF_BLEND_INVSRCALPHA, REF_BLEND_SRCALPHA, 2},  {REF_BLEND_SRCCOLOR, REF_BLEND_INVSRCCOLOR, 0},
        {REF_BLEND_INVSRCCOLOR, REF_BLEND_SRCCOLOR, 0},  {REF_BLEND_ONE, REF_BLEND_INVSRCALPHA, 0},
        {REF_BLEND_INVSRCALPHA, REF_BLEND_ONE, 1},       {REF_BLEND_DESTCOLOR, REF_BLEND_ZERO, 0},
        {REF_BLEND_DESTCOLOR, REF_BLEND_SRCCOLOR, 0},    {REF_BLEND_ZERO, REF_BLEND_INVSRCCOLOR, 0},
        {REF_BLEND_ZERO, REF_BLEND_ONE, 0},              {REF_BLEND_ONE, REF_BLEND_ZERO, 1},
        {REF_BLEND_ONE, REF_BLEND_ZERO, 1},              {REF_BLEND_SRCALPHA, REF_BLEND_ONE, 1},
        {REF_BLEND_ONE, REF_BLEND_SRCALPHA, 1},          {REF_BLEND_SRCALPHA, REF_BLEND_INVSRCALPHA, 1},
        {REF_BLEND_INVSRCALPHA, REF_BLEND_SRCALPHA, 1},  {REF_BLEND_ZERO, REF_BLEND_ZERO, 0},
    };
    RefState s;
    // An op beyond the table keeps the default state, and the array is not read out of bounds.
    if (op >= 24)
        return s;
    s.blend = op != 0;
    s.src = ops[op].src;
    s.dest = ops[op].dest;
    if (ops[op].test) {
        // Op 5 passes every alpha; the others pass alpha from 1 (less-equal:
        // up to 254), without cut-out layers.
        s.alphaTest = true;
        s.alphaFunc = ops[op].test == 2 ? REF_CMP_LESSEQUAL : REF_CMP_GREATEREQUAL;
        // Ops 1 and 2 split the alpha range between them: op 1 passes 128 and up, op 2 passes up
        // to 255 - 128 = 127, so each alpha value passes exactly one.
        unsigned d = (op == 1 || op == 2) ? 128 : 1;
        s.alphaRef = op == 5 ? 0 : (ops[op].test == 2 ? 255 - d : d);
    }
    switch (op) {
    case 3: case 4: case 5: case 6: case 9: case 11: case 12: case 15: case 19: case 20:
        // Black suits ops that add the source: fully fogged, the source colour contributes
        // nothing, whereas the device fog colour would be added on top of the frame.
        s.fogColour = 0x00000000;
        break;
    case 10: case 13:
        // White is the neutral source for these two: op 13 multiplies the frame by the source, and
        // op 10 weights the frame by the source colour and the source by its inverse.
        s.fogColour = 0xFFFFFFFF;
        break;
    case 14:
        // Op 14 yields twice source times frame, so mid grey is close to neutral: 2 * 127 / 255 is
        // about 0.996.
        s.fogColour = 0xFF7F7F7F;
        break;
    default:
        s.fogColour = deviceFogColour;
        break;
    }
    return s;
}

// s is the source after clamping, alpha test and fog, and d is the frame pixel. The colour factors
// carry their own alpha in the fourth channel, so alpha is blended by the same rule as colour.
static RefColor Factor(unsigned f, const RefColor& s, const RefColor& d) {
    switch (f) {
    case REF_BLEND_ZERO: return {0, 0, 0, 0};
    case REF_BLEND_ONE: return {1, 1, 1, 1};
    case REF_BLEND_SRCCOLOR: return s;
    case REF_BLEND_INVSRCCOLOR: return {1 - s.r, 1 - s.g, 1 - s.b, 1 - s.a};
    case REF_BLEND_SRCALPHA: return {s.a, s.a, s.a, s.a};
    case REF_BLEND_INVSRCALPHA: return {1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a};
    case REF_BLEND_DESTALPHA: return {d.a, d.a, d.a, d.a};
    case REF_BLEND_INVDESTALPHA: return {1 - d.a, 1 - d.a, 1 - d.a, 1 - d.a};
    case REF_BLEND_DESTCOLOR: return d;
    case REF_BLEND_INVDESTCOLOR: return {1 - d.r, 1 - d.g, 1 - d.b, 1 - d.a};
    default: return {0, 0, 0, 0};
    }
}

// ---- the rasteriser ----

RefTarget::RefTarget(unsigned w, unsigned h, uint32_t clearArgb)
    : width(w), height(h), clear(clearArgb), pixels((size_t)w * h, clearArgb), depth((size_t)w * h, 1.0),
      nearEdge((size_t)w * h, 0) {}

// Interpolates before the divide by w, where position and varyings are both linear along an edge,
// so no perspective correction is needed here.
static RefVertex Lerp(const RefVertex& a, const RefVertex& b, double t) {
    RefVertex r;
    r.clip = {a.clip.x + (b.clip.x - a.clip.x) * t, a.clip.y + (b.clip.y - a.clip.y) * t,
              a.clip.z + (b.clip.z - a.clip.z) * t, a.clip.w + (b.clip.w - a.clip.w) * t};
    for (unsigned i = 0; i < REF_VARYINGS; ++i)
        r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    return r;
}

// Takes a plain triangle list: every three vertices make a triangle, and one or two left over at
// the end are ignored.
void RefTarget::Draw(const std::vector<RefVertex>& vertices, const RefState& state, const RefShader& shader) {
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
        // Clip at the near plane (z >= 0); the rest of the volume is left to
        // the pixel loop's bounds.
        std::vector<RefVertex> poly(vertices.begin() + t, vertices.begin() + t + 3), out;
        // Walks the edges p to q, keeping inside vertices and adding a point at each crossing. One
        // triangle gives no vertices, three or four.
        for (size_t i = 0; i < poly.size(); ++i) {
            const RefVertex& p = poly[i];
            const RefVertex& q = poly[(i + 1) % poly.size()];
            bool pin = p.clip.z >= 0, qin = q.clip.z >= 0;
            if (pin)
                out.push_back(p);
            if (pin != qin)
                out.push_back(Lerp(p, q, p.clip.z / (p.clip.z - q.clip.z)));
        }
        // Splits the clipped polygon into a fan, which keeps the winding, so culling in Triangle
        // still works.
        for (size_t i = 1; i + 1 < out.size(); ++i)
            Triangle(out[0], out[i], out[i + 1], state, shader);
    }
}

// Flags the pixels within 1.5 pixels of a segment so that RefCompare leaves them out, as
// rasterisers may differ there. Flags are never taken back, even if a later draw covers the pixel.
void RefTarget::MarkEdge(double x0, double y0, double x1, double y1) {
    const double reach = 1.5;
    long minX = (long)floor(std::min(x0, x1) - reach), maxX = (long)ceil(std::max(x0, x1) + reach);
    long minY = (long)floor(std::min(y0, y1) - reach), maxY = (long)ceil(std::max(y0, y1) + reach);
    minX = std::max(minX, 0L);
    minY = std::max(minY, 0L);
    maxX = std::min(maxX, (long)width - 1);
    maxY = std::min(maxY, (long)height - 1);
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (long y = minY; y <= maxY; ++y) {
        for (long x = minX; x <= maxX; ++x) {
            // Nearest point on the segment, as a fraction of its length. A segment of length zero
            // is a point: Triangle passes one to flag a pixel and its eight neighbours, the
            // farthest being 1.414 away.
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = std::min(std::max(t, 0.0), 1.0);
            double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            if (ex * ex + ey * ey <= reach * reach)
                nearEdge[(size_t)y * width + x] = 1;
        }
    }
}

void RefTarget::Triangle(const RefVertex& a, const RefVertex& b, const RefVertex& c, const RefState& state,
                         const RefShader& shader) {
    const RefVertex* v[3] = {&a, &b, &c};
    double sx[3], sy[3], sz[3], iw[3];
    for (int i = 0; i < 3; ++i) {
        // A vertex at or behind the eye has no usable projection, so the whole triangle is
        // dropped.
        if (v[i]->clip.w <= 0)
            return;
        iw[i] = 1.0 / v[i]->clip.w;
        // Screen positions snap to 1/256 pixel as rasterisers do, so that an
        // edge on a pixel centre is on it, not a rounding error away.
        sx[i] = floor((v[i]->clip.x * iw[i] + 1) * 0.5 * width * 256 + 0.5) / 256;
        sy[i] = floor((1 - v[i]->clip.y * iw[i]) * 0.5 * height * 256 + 0.5) / 256;
        sz[i] = v[i]->clip.z * iw[i];
    }
    // Screen y runs down: a positive area is clockwise on screen.
    double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
    // Drops triangles without area, such as those the clipper makes when a vertex lies on the near
    // plane; area is a divisor further down.
    if (area == 0)
        return;
    if ((state.cull == REF_CULL_CCW && area < 0) || (state.cull == REF_CULL_CW && area > 0))
        return;
    // Comes after the cull test, so culled triangles flag no pixels.
    for (int i = 0; i < 3; ++i)
        MarkEdge(sx[i], sy[i], sx[(i + 1) % 3], sy[(i + 1) % 3]);
    // Orient clockwise so that the inside of every edge is positive.
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    double ex[3], ey[3], dxs[3], dys[3];
    bool topLeft[3];
    for (int e = 0; e < 3; ++e) {
        int p = order[e], q = order[(e + 1) % 3];
        ex[e] = sx[p];
        ey[e] = sy[p];
        dxs[e] = sx[q] - sx[p];
        dys[e] = sy[q] - sy[p];
        // Clockwise with y down, an edge running right is a top edge and one running up is a left
        // edge. Only these own the pixels exactly on them, so a pixel on an edge shared by two
        // adjoining triangles is drawn once; drawn twice, it would blend twice.
        topLeft[e] = (dys[e] == 0 && dxs[e] > 0) || dys[e] < 0;
    }
    // Pixel centres sit at whole coordinates, so rounding the minimum up and the maximum down
    // gives just the centres within the bounds, then cut to the target.
    long minX = std::max(0L, (long)ceil(std::min({sx[0], sx[1], sx[2]})));
    long maxX = std::min((long)width - 1, (long)floor(std::max({sx[0], sx[1], sx[2]})));
    long minY = std::max(0L, (long)ceil(std::min({sy[0], sy[1], sy[2]})));
    long maxY = std::min((long)height - 1, (long)floor(std::max({sy[0], sy[1], sy[2]})));
    double vary[REF_VARYINGS];
    for (long y = minY; y <= maxY; ++y) {
        for (long x = minX; x <= maxX; ++x) {
            // Edge e is opposite the vertex order[(e + 2) % 3].
            double bary[3];
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                // Twice the signed area between the edge and the pixel; divided by the triangle's,
                // it is the weight of the opposite vertex.
                double f = dxs[e] * (y - ey[e]) - dys[e] * (x - ex[e]);
                if (f < 0 || (f == 0 && !topLeft[e]))
                    inside = false;
                bary[order[(e + 2) % 3]] = f / area;
            }
            // The edge loop stops at the first failure and leaves later weights unset, so bary
            // must not be read before this test.
            if (!inside)
                continue;
            // z / w is linear across the screen, so depth uses the plain weights. Draw clips only
            // at the near plane; what lies beyond the far one is rejected here per pixel.
            double z = bary[0] * sz[0] + bary[1] * sz[1] + bary[2] * sz[2];
            if (z < 0 || z > 1)
                continue;
            size_t at = (size_t)y * width + x;
            // Tested before the depth comparison, so the pixel is flagged whether the new surface
            // wins or loses.
            if (state.depthTest && fabs(z - depth[at]) < 2e-5)
                MarkEdge(x, y, x, y);     // where surfaces meet, either may win
            // Equal depth passes, so of two coplanar surfaces the later one is drawn.
            if (state.depthTest && !(z <= depth[at]))
                continue;
            // Perspective correction: weights are scaled by 1 / w and divided by their sum.
            // Halfway between vertices with w 1 and 3 the weights become 0.75 and 0.25, so a
            // varying running from 0 to 1 reads 0.25, not 0.5.
            double q0 = bary[0] * iw[0], q1 = bary[1] * iw[1], q2 = bary[2] * iw[2], qs = q0 + q1 + q2;
            for (unsigned k = 0; k < REF_VARYINGS; ++k)
                vary[k] = (q0 * a.v[k] + q1 * b.v[k] + q2 * c.v[k]) / qs;
            RefColor s = shader(vary);
            s.r = std::min(std::max(s.r, 0.0), 1.0);
            s.g = std::min(std::max(s.g, 0.0), 1.0);
            s.b = std::min(std::max(s.b, 0.0), 1.0);
            s.a = std::min(std::max(s.a, 0.0), 1.0);
            if (state.alphaTest) {
                // Compares in whole bytes, as alphaRef is one. A failing pixel leaves both colour
                // and depth untouched.
                unsigned alpha = Byte(s.a);
                bool pass = state.alphaFunc == REF_CMP_LESSEQUAL ? alpha <= state.alphaRef : alpha >= state.alphaRef;
                if (!pass)
                    continue;
            }
            // Fog follows the alpha test and precedes the blend, and it leaves alpha alone, so the
            // blend still sees the shader's alpha. A negative index means no fog.
            if (state.fogVarying >= 0) {
                double f = std::min(std::max(vary[state.fogVarying], 0.0), 1.0);
                RefColor fog = RefFromArgb(state.fogColour);
                s.r = f * s.r + (1 - f) * fog.r;
                s.g = f * s.g + (1 - f) * fog.g;
                s.b = f * s.b + (1 - f) * fog.b;
            }
            RefColor out = s;
            if (state.blend) {
                // Reads the frame back at 8 bits per channel, so rounding adds up over several
                // layers.
                RefColor d = RefFromArgb(pixels[at]);
                RefColor fs = Factor(state.src, s, d), fd = Factor(state.dest, s, d);
                out = {s.r * fs.r + d.r * fd.r, s.g * fs.g + d.g * fd.g, s.b * fs.b + d.b * fd.b,
                       s.a * fs.a + d.a * fd.a};
            }
            pixels[at] = RefToArgb(out);
            if (state.depthTest && state.depthWrite)
                depth[at] = z;
        }
    }
}

// ---- comparison ----

static int Channel(uint32_t c, int shift) {
    return (int)((c >> shift) & 0xFF);
}

static int Difference(uint32_t a, uint32_t b) {
    int worst = 0;
    // Takes the largest of the blue, green and red differences; alpha is ignored.
    for (int shift : {0, 8, 16})
        worst = std::max(worst, abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

// device must hold width * height pixels in the reference's ARGB layout, rows packed without
// padding.
RefComparison RefCompare(const RefTarget& reference, const uint32_t* device, int tolerance) {
    RefComparison r;
    for (unsigned y = 0; y < reference.height; ++y) {
        for (unsigned x = 0; x < reference.width; ++x) {
            size_t at = (size_t)y * reference.width + x;
            uint32_t want = reference.pixels[at], got = device[at];
            // Coverage is counted before the edge flags are looked at, so it includes edge pixels.
            // A surface drawn in nearly the clear colour does not count as covered.
            if (Difference(want, reference.clear) > tolerance)
                ++r.referenceCovered;
            if (Difference(got, reference.clear) > tolerance)
                ++r.deviceCovered;
            if (reference.nearEdge[at])
                continue;
            ++r.compared;
            int d = Difference(want, got);
            if (d > tolerance)
                ++r.mismatched;
            // Records the worst pixel even when it is within the tolerance; among equals the first
            // in row order stays.
            if (d > r.worstDifference) {
                r.worstDifference = d;
                r.worstX = x;
                r.worstY = y;
                r.worstReference = want & 0xFFFFFF;
                r.worstDevice = got & 0xFFFFFF;
            }
        }
    }
    return r;
}

bool RefComparison::Passed(unsigned coverageShare) const {
    long difference = labs((long)referenceCovered - (long)deviceCovered);
    // Coverage catches what the skipped edge pixels would hide, such as a missing thin shape. The
    // counts may differ by one part in coverageShare: with 100 and 10000 reference pixels, up to
    // 100. A share of 0 turns this check off.
    return mismatched == 0 && (unsigned long)difference * coverageShare <= referenceCovered;
}

std::string RefComparison::Describe() const {
    char text[256];
    snprintf(text, sizeof(text),
             "%u of %u pixels off by more than the tolerance, worst %d at (%u, %u): reference %06X, device %06X; "
             "covered %u by the reference, %u by the device",
             mismatched, compared, worstDifference, worstX, worstY, (unsigned)worstReference,
             (unsigned)worstDevice, referenceCovered, deviceCovered);
    return text;
}
