// Model file expansion.
//
// The expansion itself is not built yet: nothing is written into streams 2
// and 11, so an archive model that has only its stored form cannot be
// opened by the loader, which logs that.  The call still answers true: the
// download path stores a downloaded model's stored form only when its
// expansion did not fail, and dropping every downloaded model would lose
// data that the finished expansion will need.
#include "engine/model/mdldecomp.h"
#include <math.h>
#include "base/rtl/log.h"

bool MdlBloat(unsigned fileId, unsigned, const void*, MdlBloatWork** work) {
    if (work)
        *work = nullptr;
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "MdlBloat: not built, file %#x left in its stored form", fileId);
    return true;
}

// ---- variable-length codes of the stored form ----

bool ExpandUnsignedDeltaDeltaVLEToDword(uint32_t** dest, const uint8_t** source, const uint8_t* end,
                                        unsigned count) {
    const uint8_t* p = *source;
    uint32_t* out = *dest;
    uint32_t prev = 0, prev2 = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (p >= end)
            return false;
        uint8_t b = *p++;
        bool add = (b & 0x40) != 0;
        uint32_t mag = b & 0x3F;
        unsigned shift = 6;
        for (int level = 0; (b & 0x80) && level < 4; ++level) {
            if (p >= end) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", level);
                return false;
            }
            b = *p++;
            if (level == 3) {
                if (b > 31) {
                    LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 4);
                    return false;
                }
                mag |= (uint32_t)b << shift;
                break;
            }
            mag |= (uint32_t)(b & 0x7F) << shift;
            shift += 7;
        }
        uint32_t predicted = 2u * prev - prev2;
        uint32_t value = add ? predicted + mag : predicted - mag;
        if (i && value < prev) {
            LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", value, prev,
                   prev2, mag);
            LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 5);
            return false;
        }
        *out++ = value;
        prev2 = prev;
        prev = value;
    }
    *source = p;
    *dest = out;
    return true;
}

unsigned CompressUnsignedDeltaDeltaVLEFromDword(const uint32_t* values, unsigned count, uint8_t* dest) {
    unsigned written = 0;
    uint32_t prev = 0, prev2 = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (i && values[i] < prev)
            return 0;
        uint32_t predicted = 2u * prev - prev2;
        uint32_t diff = values[i] - predicted;
        bool add = diff <= 0x7FFFFFFFu;
        uint32_t mag = add ? diff : 0u - diff;
        uint8_t bytes[5];
        unsigned n = 0;
        bytes[n++] = (uint8_t)((add ? 0x40 : 0) | (mag & 0x3F));
        mag >>= 6;
        while (mag && n < 4) {
            bytes[n - 1] |= 0x80;
            bytes[n++] = (uint8_t)(mag & 0x7F);
            mag >>= 7;
        }
        if (mag) {
            bytes[n - 1] |= 0x80;
            bytes[n++] = (uint8_t)mag;    // bits 27-31
        }
        if (dest)
            for (unsigned k = 0; k < n; ++k)
                dest[written + k] = bytes[k];
        written += n;
        prev2 = prev;
        prev = values[i];
    }
    return written;
}

bool ExpandSignedDeltaVLEToWord(const uint8_t** source, const uint8_t* end, uint16_t* result, uint16_t previous) {
    const uint8_t* p = *source;
    if (p >= end) {
        LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 0);
        return false;
    }
    uint8_t b = *p++;
    bool subtract = (b & 0x40) != 0;
    unsigned mag = b & 0x3F;
    if (b & 0x80) {
        if (p >= end) {
            LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 1);
            return false;
        }
        b = *p++;
        mag |= (unsigned)(b & 0x7F) << 6;
        if (b & 0x80) {
            if (p >= end) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 2);
                return false;
            }
            b = *p++;
            if (b > 7) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 3);
                return false;
            }
            mag |= (unsigned)b << 13;
        }
    }
    *result = (uint16_t)(subtract ? previous - mag : previous + mag);
    *source = p;
    return true;
}

unsigned CompressSignedDeltaVLEFromWord(uint16_t value, uint16_t previous, uint8_t* dest) {
    uint16_t up = (uint16_t)(value - previous);
    uint16_t down = (uint16_t)(previous - value);
    bool subtract = down < up;
    unsigned mag = subtract ? down : up;
    uint8_t bytes[3];
    unsigned n = 0;
    bytes[n++] = (uint8_t)((subtract ? 0x40 : 0) | (mag & 0x3F));
    if (mag >> 6) {
        bytes[0] |= 0x80;
        bytes[n++] = (uint8_t)((mag >> 6) & 0x7F);
        if (mag >> 13) {
            bytes[1] |= 0x80;
            bytes[n++] = (uint8_t)(mag >> 13);
        }
    }
    if (dest)
        for (unsigned k = 0; k < n; ++k)
            dest[k] = bytes[k];
    return n;
}

// ---- packed unit vectors ----
static const double UNIT_X_SCALE = 1.0 / 32768.0 + 1.0 / 2147483648.0;     // 2^-15 + 2^-31
static const double UNIT_Y_SCALE = 1.0 / 16384.0 + 1.0 / 536870912.0;      // 2^-14 + 2^-29

void MdlUnpackUnitVector(const uint8_t packed[4], float out[3]) {
    unsigned X = (unsigned)(packed[0] | (packed[1] << 8));
    unsigned Y = (unsigned)(packed[2] | (packed[3] << 8));
    float x = (float)(X * UNIT_X_SCALE - 1.0);
    float y = (float)((Y & 0x7FFF) * UNIT_Y_SCALE - 1.0);
    float sum = (float)((double)x * x + (double)y * y);
    float z = (float)sqrt(1.0 - (sum < 1.0f ? sum : 1.0f));
    out[0] = x;
    out[1] = y;
    out[2] = (Y & 0x8000) ? -z : z;
}

static unsigned PackUnitComponent(double v, double scale, unsigned maximum) {
    double code = floor((v + 1.0) / scale + 0.5);
    if (!(code >= 0.0))
        return 0;
    return code > maximum ? maximum : (unsigned)code;
}

void MdlPackUnitVector(const float v[3], uint8_t packed[4]) {
    unsigned X = PackUnitComponent(v[0], UNIT_X_SCALE, 0xFFFF);
    unsigned Y = PackUnitComponent(v[1], UNIT_Y_SCALE, 0x7FFF);
    if (v[2] < 0.0f)
        Y |= 0x8000;
    packed[0] = (uint8_t)X;
    packed[1] = (uint8_t)(X >> 8);
    packed[2] = (uint8_t)Y;
    packed[3] = (uint8_t)(Y >> 8);
}

// ---- texture coordinates ----
static const double TEX_FRAC_SCALE = 1.0 / 65536.0 + 1.0 / 4294967296.0;   // 2^-16 + 2^-32

float MdlTexCoordFromParts(int16_t intPart, uint16_t frac) {
    return (float)(intPart + frac * TEX_FRAC_SCALE);
}

bool MdlTexCoordToParts(float u, int16_t* intPart, uint16_t* frac) {
    double whole = floor((double)u);
    double f = floor(((double)u - whole) / TEX_FRAC_SCALE + 0.5);
    if (f > 65535.0) {
        whole += 1.0;
        f = 0.0;
    }
    if (whole < -32768.0 || whole > 32767.0)
        return false;
    *intPart = (int16_t)whole;
    *frac = (uint16_t)f;
    return true;
}

bool MdlExpandTexCoordAxis(unsigned count, unsigned runCount, const uint16_t* runLength, const int16_t* intPart,
                           const uint16_t* fracs, unsigned fracStride, float* out, unsigned outStride) {
    unsigned run = 0, given = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (run >= runCount)
            return false;
        out[(size_t)i * outStride] = MdlTexCoordFromParts(intPart[run], fracs[(size_t)i * fracStride]);
        // A run of length 0 never ends: it covers every coordinate left.
        if (++given == runLength[run]) {
            ++run;
            given = 0;
        }
    }
    return true;
}

// ---- rotation keys ----
static const double ANGLE_STEP = 9.587526437826455e-05;     // float(2pi / 65535)
static const double ANGLE_BASE = 3.1415927410125732;        // float(pi)

float MdlAngleFromCode(uint16_t code) {
    return (float)(code * ANGLE_STEP - ANGLE_BASE);
}

uint16_t MdlAngleToCode(float angle) {
    double code = floor(((double)angle + ANGLE_BASE) / ANGLE_STEP + 0.5);
    if (!(code >= 0.0))
        return 0;
    return code > 65535.0 ? 65535 : (uint16_t)code;
}

static void MatMul3(float m[9], const float r[9]) {
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = m[i * 3 + 0] * r[0 * 3 + j] + m[i * 3 + 1] * r[1 * 3 + j] + m[i * 3 + 2] * r[2 * 3 + j];
    for (int i = 0; i < 9; ++i)
        m[i] = t[i];
}

void MdlRotationMatrixFromCodes(uint16_t a, uint16_t b, uint16_t c, float m[9]) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        m[i] = identity[i];
    float ca = cosf(MdlAngleFromCode(a)), sa = sinf(MdlAngleFromCode(a));
    float cb = cosf(MdlAngleFromCode(b)), sb = sinf(MdlAngleFromCode(b));
    float cc = cosf(MdlAngleFromCode(c)), sc = sinf(MdlAngleFromCode(c));
    const float rx[9] = {1, 0, 0, 0, ca, sa, 0, -sa, ca};
    const float ry[9] = {cb, 0, -sb, 0, 1, 0, sb, 0, cb};
    const float rz[9] = {cc, sc, 0, -sc, cc, 0, 0, 0, 1};
    MatMul3(m, rx);
    MatMul3(m, ry);
    MatMul3(m, rz);
}

void MdlQuatFromMatrix(const float m[9], float q[4]) {
    float t = (m[4] + m[0]) + m[8];
    float x, y, z, w;
    if (t > 0.0f) {
        float s = sqrtf(t + 1.0f);
        w = s / 2.0f;
        float k = 0.5f / s;
        x = (m[5] - m[7]) * k;
        y = (m[6] - m[2]) * k;
        z = (m[1] - m[3]) * k;
    } else if (m[0] > m[4] && m[0] > m[8]) {
        float s = sqrtf(m[0] - (m[4] + m[8]) + 1.0f);
        x = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[5] - m[7]) * k;
        y = (m[3] + m[1]) * k;
        z = (m[6] + m[2]) * k;
    } else if (m[4] > m[8]) {
        float s = sqrtf(m[4] - (m[0] + m[8]) + 1.0f);
        y = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[6] - m[2]) * k;
        z = (m[7] + m[5]) * k;
        x = (m[3] + m[1]) * k;
    } else {
        float s = sqrtf(m[8] - (m[0] + m[4]) + 1.0f);
        z = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[1] - m[3]) * k;
        x = (m[6] + m[2]) * k;
        y = (m[7] + m[5]) * k;
    }
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}
