// Graphics devices.
//
// A device is the renderer's handle on one back-end instance: a device
// window with a Direct3D device behind it.  Everything that must happen on
// the graphics hardware is written as command records into one of the
// device's three queues and handed to the back end when the queues are
// flushed.  A null HGrDevice means the default device (the first one
// created, or the one set with GrDeviceSetDefault).  Devices are used only
// on the thread that steps the interactive event context.
#pragma once
#include <stdint.h>
#include <windows.h>
#include "engine/gr/grddi.h"
#include "engine/gr/img/imgfmt.h"

struct HGrDevice__;
typedef HGrDevice__* HGrDevice;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// Modes.
enum : unsigned {
    GR_MODE_FULLSCREEN = 0,
    GR_MODE_HIDDEN = 1,
    GR_MODE_WINDOWED = 2,
    GR_MODES = 3,
    GR_MODE_NONE = 3,
};

// Back-end interfaces.
enum : int {
    GR_INTERFACE_DEFAULT = 0,
    GR_INTERFACE_DX9 = 1,
    GR_INTERFACE_UNAVAILABLE = 2,
    GR_INTERFACE_NONE = 3,            // GrDeviceGetInterface without a device
};

// Metrics, stored per mode.
enum : unsigned {
    GR_METRIC_COLOR_BITS = 0,
    GR_METRIC_1 = 1,                  // carries no meaning
    GR_METRIC_DIALOG_MODE = 2,
    GR_METRIC_FRAME_RATE_MAX = 3,
    GR_METRIC_GAMMA = 4,              // 16.16 fixed point, 0 = 1.0
    GR_METRIC_ANTIALIAS = 5,
    GR_METRIC_WINDOW_X = 6,
    GR_METRIC_WINDOW_Y = 7,
    GR_METRIC_REFRESH_RATE = 8,
    GR_METRIC_SHADER_QUALITY = 9,     // 1..3
    GR_METRIC_WIDTH = 10,
    GR_METRIC_HEIGHT = 11,
    GR_METRIC_QUALITY_HIGH = 12,
    GR_METRIC_QUALITY_LOW = 13,
    GR_METRIC_QUALITY_EXTRA = 14,
    GR_METRIC_VSYNC = 15,
    GR_METRIC_WINDOW_FILL = 16,       // 0 framed, 1 work area, 2 whole monitor
    GR_METRIC_DEVICE_ID = 17,         // reported by the back end
    GR_METRIC_VENDOR_ID = 18,
    GR_METRIC_CAPS = 19,
    GR_METRIC_ADAPTER_CLASS_A = 20,
    GR_METRIC_ADAPTER_CLASS_B = 21,
    GR_METRIC_DESKTOP_REFRESH = 22,
    GR_METRIC_TEXTURE_MAX_CX = 23,    // reserved for the back end; never set by the client
    GR_METRIC_TEXTURE_MAX_CY = 24,
    GR_METRIC_VIDEO_MEMORY = 25,
    GR_METRICS = 26,
};

// Pending-state bits: what the back end still has to apply.
enum : unsigned {
    GR_STATE_COLOR_BITS = 0x1,
    GR_STATE_CLIP_PLANES = 0x2,
    GR_STATE_METRIC1 = 0x4,
    GR_STATE_DIALOG_MODE = 0x8,
    GR_STATE_FRAME_RATE = 0x10,
    GR_STATE_GAMMA = 0x20,
    GR_STATE_FOG = 0x40,
    GR_STATE_RESET = 0x80,
    GR_STATE_ANTIALIAS = 0x100,
    GR_STATE_RESERVED = 0x200,
    GR_STATE_WINDOW_POS = 0x400,
    GR_STATE_REFRESH = 0x800,
    GR_STATE_SHADER_QUALITY = 0x1000,
    GR_STATE_SIZE = 0x2000,
    GR_STATE_QUALITY_HIGH = 0x4000,
    GR_STATE_QUALITY_LOW = 0x8000,
    GR_STATE_TITLE = 0x10000,
    GR_STATE_QUALITY_EXTRA = 0x20000,
    GR_STATE_VIEWPORT = 0x40000,
    GR_STATE_WINDOW_FILL = 0x80000,
    GR_STATE_ALL = 0xFFF7FFFF,
};

// Command queues, sent in this order.
enum : unsigned {
    GR_QUEUE_RELEASE = 0,
    GR_QUEUE_RESOURCE = 1,
    GR_QUEUE_RENDER = 2,
    GR_QUEUES = 3,
};

enum : unsigned { GR_DEBUGS = 6 };

// Viewport: fractions of the target, y counted upward from the bottom.
struct GrViewport {
    float x0, y0, x1, y1;
};

// Creation and identity.  interfaceId 0 picks the default interface; a
// parent device's metrics, mode and title are copied.
HGrDevice GrDeviceCreate(int interfaceId, unsigned adapter, HGrDevice parentDevice);
int GrDeviceGetDefaultInterface();
bool GrDeviceHasDefault();
void GrDeviceSetDefault(HGrDevice device);
unsigned GrDeviceGetDefaultId();
int GrDeviceGetInterface(HGrDevice device);
// Closing the handle (HandleClose) drops a reference; the last one destroys
// the device.

// Modes and metrics.
void GrDeviceSetMode(HGrDevice device, unsigned mode);
unsigned GrDeviceGetMode(HGrDevice device);
void GrDeviceSetModeMetric(HGrDevice device, unsigned mode, unsigned metric, unsigned value);
unsigned GrDeviceGetMetric(HGrDevice device, unsigned metric);
unsigned GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric);
bool GrDeviceValidate(HGrDevice device);
int GrDeviceApplySettings(HGrDevice device);
unsigned GrDeviceGetResetCount(HGrDevice device);
bool GrDeviceDisableCaps(HGrDevice device, unsigned mask);
bool GrDeviceGetAdapterInfo(int interfaceId, unsigned adapter, unsigned descriptionChars, wchar_t* description,
                            unsigned* flags, unsigned* videoMemory);
bool GrDeviceGetDisplayMode(int interfaceId, unsigned adapter, unsigned modeIndex, unsigned* width,
                            unsigned* height, unsigned* colorBits, unsigned* refreshRate);

// Frames.
bool GrDeviceEndFrame(HGrDevice device);
bool GrDeviceFlush(HGrDevice device);

// State commands.
void GrDeviceClear(HGrDevice device, unsigned flags, const unsigned* color);
void GrDeviceSetClipPlanes(HGrDevice device, unsigned count, const float (*planes)[4]);
void GrDeviceSetFog(HGrDevice device, const unsigned* color, float fogStart, float fogEnd);
void GrDeviceSetHaze(HGrDevice device, float hazeNear, float hazeFar);
void GrDevicePushFog(HGrDevice device);
void GrDevicePopFog(HGrDevice device);
void GrDeviceSetViewport(HGrDevice device, const GrViewport& viewport);
void GrDeviceSetConstant(HGrDevice device, unsigned index, const float vector[4]);
void GrDeviceSetTitle(HGrDevice device, const wchar_t* title);
void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const int hotSpot[2]);
void GrDeviceSetRenderTarget(HGrDevice device, HGrTexture texture, bool useDepthBuffer);
void GrDeviceSetDebugMode(HGrDevice device, unsigned debugMode);
unsigned GrDeviceGetDebugMode(HGrDevice device);

// Synchronous queries and operations; refused while drawing commands of
// the open frame are queued.
HWND GrDeviceGetWindow(HGrDevice device);
bool GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture);
bool GrDeviceImeCommand(HGrDevice device, unsigned command, unsigned a, unsigned b);
// Asks the back end whether it can draw the material; false for a material
// without passes.
bool GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material);
// Marks the textures used on the device and flushes, so that the back end
// creates their resources now.  Nothing is marked when a handle is invalid.
bool GrDevicePreloadTextures(HGrDevice device, unsigned count, const HGrTexture* textures);
// Reads the render target into bits (size.x x size.y pixels of format, rows
// of size.x x bits-per-pixel / 8 bytes).
bool GrDeviceReadPixels(HGrDevice device, unsigned format, const Coord2u& size, void* bits);
