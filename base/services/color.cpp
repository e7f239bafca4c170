// Colour helpers.
#include "base/services/color.h"

namespace {

// Averages RGB byte triples and converts between RGB and HSL, with the float components, hue
// included, on a scale of 0 to 1. The HSL to RGB direction evaluates one piecewise curve three
// times, a third of a turn apart.
const float THIRD = 0.333333f;
const float TWO_THIRDS = 0.666666f;

inline float Clamp01(float value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

float HueToChannel(float p, float q, float t) {
    if (t < 0.0f)
        t += 1.0f;
    else if (t > 1.0f)
        t -= 1.0f;
    // The curve rises from p to q in the first sixth, stays at q up to one half, falls back to p
    // by two thirds and stays there.
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (TWO_THIRDS - t) * 6.0f;
    return p;
}

} // namespace

void ColorAverageRgb(unsigned count, const uint8_t* rgbTriples, uint8_t* outRgb) {
    for (unsigned channel = 0; channel < 3; ++channel) {
        if (!count) {
            outRgb[channel] = 0;
            continue;
        }
        unsigned sum = 0;
        // Averaging the complements makes the division round the result up: 10 and 11 give 489 / 2
        // = 244, then 255 - 244 = 11.
        for (unsigned i = 0; i < count; ++i)
            sum += 255u - rgbTriples[3 * i + channel];
        outRgb[channel] = (uint8_t)(255u - sum / count);
    }
}

void ColorRgbToHsl(float red, float green, float blue, float* hue, float* saturation, float* lightness) {
    float max = red > green ? red : green;
    if (blue > max)
        max = blue;
    float min = red < green ? red : green;
    if (blue < min)
        min = blue;
    float l = (max + min) / 2.0f;
    *lightness = l;
    // Greys have no hue, and d = 0 would be a divisor below.
    if (max == min) {
        *hue = 0.0f;
        *saturation = 0.0f;
        return;
    }
    float d = max - min;
    *saturation = l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float dr = (d / 2.0f + (max - red) / 6.0f) / d;
    float dg = (d / 2.0f + (max - green) / 6.0f) / d;
    float db = (d / 2.0f + (max - blue) / 6.0f) / d;
    float h;
    // For (1, 0.5, 0), dg is 0.583 and db is 0.667, so the hue is 0.083, one twelfth of a turn.
    if (red == max)
        h = db - dg;
    else if (green == max)
        h = THIRD + dr - db;
    else
        h = TWO_THIRDS + dg - dr;
    if (h < 0.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    *hue = h;
}

void ColorHslToRgb(float hue, float saturation, float lightness, float* red, float* green, float* blue) {
    if (saturation == 0.0f) {
        *red = *green = *blue = lightness;
        return;
    }
    float q = lightness < 0.5f ? lightness * (1.0f + saturation)
                               : lightness + saturation - lightness * saturation;
    float p = 2.0f * lightness - q;
    *red = Clamp01(HueToChannel(p, q, hue + THIRD));
    *green = Clamp01(HueToChannel(p, q, hue));
    *blue = Clamp01(HueToChannel(p, q, hue - THIRD));
}
