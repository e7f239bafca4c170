// Test support: pictures for a person to look at.  Tests that draw write
// what they drew as a 24-bit BMP into the build folder (QV_TEST_BIN), and
// read it back to check that the file holds what was drawn.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// Writes 32-bit pixels (0xAARRGGBB, alpha ignored) as a bottom-up 24-bit BMP.
bool TestBmpWriteArgb(const std::string& path, const uint32_t* pixels, unsigned width, unsigned height);
// Writes rows of 3-byte pixels (blue, green, red), top-down, each row
// `stride` bytes apart, as a bottom-up 24-bit BMP.
bool TestBmpWriteBgr(const std::string& path, const uint8_t* pixels, unsigned width, unsigned height,
                     unsigned stride);
// Reads a 24-bit BMP (either row order) into 0x00RRGGBB pixels, top row
// first.  False for anything else.
bool TestBmpRead(const std::string& path, std::vector<uint32_t>* pixels, unsigned* width, unsigned* height);
// The path of a picture file in the build folder; empty when QV_TEST_BIN is
// not set.
std::string TestBmpPath(const char* name);
// Whether two pixels agree within tolerance in each of red, green and blue
// (alpha ignored).
bool TestColourNear(uint32_t a, uint32_t b, int tolerance);
