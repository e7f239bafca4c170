// Colour helpers: averages of RGB byte triples, RGB <-> HSL.
#pragma once
#include <stdint.h>

// Each channel 255 - (sum of (255 - value)) / count: the average rounded up.
void ColorAverageRgb(unsigned count, const uint8_t* rgbTriples, uint8_t* outRgb);
// Channels 0-1.
void ColorRgbToHsl(float red, float green, float blue, float* hue, float* saturation, float* lightness);
void ColorHslToRgb(float hue, float saturation, float lightness, float* red, float* green, float* blue);
