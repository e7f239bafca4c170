// Device command records: the one format in which the renderer core talks to
// a back end.
//
// The core appends records to a device's queues (grint.h) and hands each
// queue to the back end's entry as one buffer; the back end walks it record
// by record.  Every record starts with GrDdiCommand {size, type} and is a
// whole number of 32-bit words; fields are 32-bit words or addresses.
// Addresses are pointer-sized, so in the 64-bit build a record that carries
// one is wider than in the 32-bit build.  Queued records are placed on
// GR_DDI_RECORD_ALIGN boundaries (the size word includes the padding), so
// the address fields of every record are naturally aligned.  Records point
// into the caller's memory and are meaningful only inside the process for
// the duration of one entry call.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

// Device-dependent id types.
enum : unsigned {
    DDI_TYPE_MATERIAL_TEXTURES = 0,   // shared texture lists of materials
    DDI_TYPE_DEVICE = 1,
    DDI_TYPE_GEOMETRY = 2,            // dynasets and effect geometry
    DDI_TYPE_TRANSFORM = 3,           // transform snapshots
    DDI_TYPE_GEOSET = 4,
    DDI_TYPE_MODEL = 5,
    DDI_TYPE_PERF_GRAPH = 6,
    DDI_TYPE_MATERIAL = 7,
    DDI_TYPE_PIXEL_PROGRAM = 8,
    DDI_TYPE_VERTEX_PROGRAM = 9,
    DDI_TYPE_TEXTURE = 10,
    DDI_IDS = 11,
};
static const unsigned DDI_INVALID_ID = 0xFFFFFFFFu;

// Results of a record's handler and of the entry.
enum : int {
    DDI_OK = 0,
    DDI_ERR_STATE = 1,                // pending state not applied
    DDI_ERR_DEVICE_LOST = 2,          // never reported by the entry
    DDI_ERR_DRIVER = 3,               // never reported by the entry
    DDI_ERR_NO_DEVICE = 4,
    DDI_ERR_NO_D3D = 5,
    DDI_ERR_NO_MODE = 6,
    DDI_ERR_UNAVAILABLE = 7,
    DDI_ERR_OUT_OF_VIDEO_MEMORY = 8,
    DDI_ERR_FAILED = 9,
};

// Record types.  19 and 31 do not exist.
enum : unsigned {
    DDI_CMD_CLEAR = 0,
    DDI_CMD_CLIP_PLANES = 1,
    DDI_CMD_DESTROY_WINDOW = 2,
    DDI_CMD_COPY_BACK_BUFFER = 3,
    DDI_CMD_CURSOR = 4,
    DDI_CMD_DESTROY_DEVICE = 5,
    DDI_CMD_DISABLE_CAPS = 6,
    DDI_CMD_GET_DESCRIPTION = 7,
    DDI_CMD_GET_WINDOW = 8,
    DDI_CMD_FOG = 9,
    DDI_CMD_HAZE = 10,
    DDI_CMD_IME = 11,
    DDI_CMD_CREATE_DEVICE = 12,
    DDI_CMD_APPLY_SETTINGS = 13,
    DDI_CMD_PERF_DISPLAY = 14,
    DDI_CMD_END_FRAME = 15,
    DDI_CMD_READ_BACK = 16,
    DDI_CMD_APPLY_STATE = 17,
    DDI_CMD_RENDER_TARGET = 18,
    DDI_CMD_VIEWPORT = 20,
    DDI_CMD_DRAW_BATCH = 21,
    DDI_CMD_DRAW_MATERIAL = 22,       // inside a draw batch only
    DDI_CMD_DRAW_GEOMETRY = 23,       // inside a draw batch only
    DDI_CMD_DRAW_GEOSET = 24,         // inside a draw batch only
    DDI_CMD_DRAW_SHADER = 25,         // inside a draw batch only
    DDI_CMD_ADAPTER_INFO = 26,
    DDI_CMD_DISPLAY_MODE = 27,
    DDI_CMD_RELEASE_ID = 28,
    DDI_CMD_LIGHT = 29,
    DDI_CMD_PERF_GRAPH = 30,
    DDI_CMD_VALIDATE_MATERIAL = 32,
    DDI_CMD_USED_IDS = 33,
    DDI_CMD_TEXTURE_UPDATE = 34,
};

// Input-method operations of DDI_CMD_IME.
enum : unsigned {
    DDI_IME_DISABLE = 0,
    DDI_IME_ENABLE = 1,
    DDI_IME_CLOSE_CANDIDATES = 2,     // a
    DDI_IME_SELECT_CANDIDATE = 3,     // a, b
    DDI_IME_SELECT_CANDIDATE_PAGE = 4,// a, b
    DDI_IME_CANCEL_COMPOSITION = 5,
    DDI_IME_COMPLETE_COMPOSITION = 6,
    DDI_IME_COMMANDS = 7,
};

// Clear flags.
enum : unsigned {
    DDI_CLEAR_COLOR = 0x1,
    DDI_CLEAR_DEPTH = 0x2,
    DDI_CLEAR_STENCIL = 0x4,
};

// Queued records start on this boundary.
static const unsigned GR_DDI_RECORD_ALIGN = sizeof(void*) > 4 ? (unsigned)sizeof(void*) : 4u;

// Record size rounded up to the record boundary.
inline unsigned GrDdiRecordBytes(size_t bytes) {
    return (unsigned)((bytes + GR_DDI_RECORD_ALIGN - 1) & ~(size_t)(GR_DDI_RECORD_ALIGN - 1));
}

struct GrDdiCommand {
    uint32_t size;                    // bytes of the whole record, header included
    uint32_t type;                    // DDI_CMD_*
};

struct GrDdiCmdClear {
    GrDdiCommand hdr;
    uint32_t flags;                   // DDI_CLEAR_*
    uint32_t color;                   // ARGB
};

// Followed by count planes of four floats (a, b, c, d).
struct GrDdiCmdClipPlanes {
    GrDdiCommand hdr;
    uint32_t inFrame;
    uint32_t count;
    const float* Planes() const { return reinterpret_cast<const float*>(this + 1); }
    float* Planes() { return reinterpret_cast<float*>(this + 1); }
};

struct GrDdiCmdDestroyWindow {
    GrDdiCommand hdr;
};

struct GrDdiCmdCopyBackBuffer {
    GrDdiCommand hdr;
    uint32_t textureId;
};

struct GrDdiCmdCursor {
    GrDdiCommand hdr;
    uint32_t textureId;               // DDI_INVALID_ID: no cursor
    int32_t hotSpotX;
    int32_t hotSpotY;
};

struct GrDdiCmdDestroyDevice {
    GrDdiCommand hdr;
};

struct GrDdiCmdDisableCaps {
    GrDdiCommand hdr;
    uint32_t disabledDevCaps;
};

struct GrDdiCmdGetDescription {
    GrDdiCommand hdr;
    uint32_t* flag;
    uint32_t chars;                   // buffer length in UTF-16 characters
    wchar_t* buffer;
};

struct GrDdiCmdGetWindow {
    GrDdiCommand hdr;
    HWND* window;                     // receives the device window, null for none
};

struct GrDdiCmdFog {
    GrDdiCommand hdr;
    uint32_t color;                   // ARGB
    float fogStart;
    float fogEnd;
    uint32_t inFrame;
};

struct GrDdiCmdHaze {
    GrDdiCommand hdr;
    float hazeNear;
    float hazeFar;
    uint32_t inFrame;
};

struct GrDdiCmdIme {
    GrDdiCommand hdr;
    uint32_t command;                 // DDI_IME_*
    uint32_t a;
    uint32_t b;
};

struct GrDdiCallbacks;
struct GrDdiCmdCreateDevice {
    GrDdiCommand hdr;
    uint32_t adapter;
    const GrDdiCallbacks* callbacks;
};

struct GrDdiCmdApplySettings {
    GrDdiCommand hdr;
};

struct GrDdiCmdPerfDisplay {
    GrDdiCommand hdr;
    uint32_t show;                    // 1 show, 0 hide
};

struct GrDdiCmdEndFrame {
    GrDdiCommand hdr;
    uint32_t skipPresent;             // the device was reset during the frame
};

// Conversion procedure of a read-back: called by the back end with the
// destination (bits, format, width, height) and the source (pitch, format,
// width, height, bits; null bits when nothing could be read).
typedef void (*GrDdiReadBackProc)(void* destBits, unsigned destFormat, unsigned destWidth, unsigned destHeight,
                                  unsigned sourcePitch, unsigned sourceFormat, unsigned sourceWidth,
                                  unsigned sourceHeight, const void* sourceBits);

struct GrDdiCmdReadBack {
    GrDdiCommand hdr;
    GrDdiReadBackProc proc;
    uint32_t format;                  // destination GR format
    uint32_t width;
    uint32_t height;
    void* bits;
};

struct GrDdiCmdApplyState {
    GrDdiCommand hdr;
    uint32_t pendingState;            // GR_STATE_* bits
};

struct GrDdiCmdRenderTarget {
    GrDdiCommand hdr;
    uint32_t textureId;               // DDI_INVALID_ID: the back buffer
    uint32_t useDepthBuffer;
};

// Fractions of the target, y measured upward from the bottom edge.
struct GrDdiCmdViewport {
    GrDdiCommand hdr;
    float x0, y0, x1, y1;
    uint32_t inFrame;
};

// Followed by the batch's sub-records; batchBytes counts this header and
// all of them.
struct GrDdiCmdDrawBatch {
    GrDdiCommand hdr;
    uint32_t ambientColor;            // ARGB
    uint32_t batchBytes;
};

// Inside a draw batch: the shader of the following draw records.
struct GrDdiCmdDrawShader {
    GrDdiCommand hdr;
    uint32_t shaderId;
    uint32_t shaderFlags;
};

// Inside a draw batch: the material (texture set) of the following draw
// records and the nearest depth at which this call draws it.
struct GrDdiCmdDrawMaterial {
    GrDdiCommand hdr;
    uint32_t materialId;
    float nearestDepth;
};

struct GrSubmodelConstant;
// Inside a draw batch: one submodel (DDI_CMD_DRAW_GEOMETRY for dynamic
// geometry, DDI_CMD_DRAW_GEOSET for a geoset).  Records of one reorder
// group may be drawn in any order that keeps each vertex buffer's records in
// sequence.  The constants are the model's own list, which stays unchanged
// while the model is queued.
struct GrDdiCmdDrawSubmodel {
    GrDdiCommand hdr;
    uint32_t modelId;
    uint32_t submodelIndex;
    uint32_t geometryId;              // geometry id or geoset id
    uint32_t frustumId;
    uint32_t materialFlags;
    uint32_t color;                   // ARGB, halved for materials that ask for it
    uint32_t reorderGroup;            // from 1 within the batch
    uint32_t lightMask;               // bit s: light slot s lights the submodel
    const GrSubmodelConstant* constants;   // or null
    uint32_t constantCount;
};

struct GrDdiCmdAdapterInfo {
    GrDdiCommand hdr;
    uint32_t adapter;
    uint32_t descriptionChars;
    wchar_t* description;             // or null
    uint32_t* flags;                  // capability flags, or null
    uint32_t* videoMemory;            // bytes, or null
};

struct GrDdiCmdDisplayMode {
    GrDdiCommand hdr;
    uint32_t adapter;
    uint32_t modeIndex;
    uint32_t* width;
    uint32_t* height;
    uint32_t* colorBits;              // 24 or 16
    uint32_t* refreshRate;            // Hz
};

struct GrDdiCmdReleaseId {
    GrDdiCommand hdr;
    uint32_t type;                    // DDI_TYPE_*
    uint32_t id;
};

struct GrDdiCmdLight {
    GrDdiCommand hdr;
    uint32_t slot;                    // 0..31
    uint32_t lightType;
    float colorA[3];
    float colorB[3];
    float position[3];                // or direction
    float lightNear;
    float lightFar;
};

struct GrDdiCmdPerfGraph {
    GrDdiCommand hdr;
    uint32_t graphId;
    const float* values;              // one per series, read at flush time
};

struct GrDdiCmdValidateMaterial {
    GrDdiCommand hdr;
    uint32_t materialId;
};

// Followed by count words of a bit set: bit b of word w is texture id 32 w + b.
struct GrDdiCmdUsedIds {
    GrDdiCommand hdr;
    uint32_t count;
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    uint32_t* Words() { return reinterpret_cast<uint32_t*>(this + 1); }
};

struct GrDdiCmdTextureUpdate {
    GrDdiCommand hdr;
    uint32_t textureId;
    uint32_t rect[4];                 // the modified rectangle
};

static_assert(sizeof(GrDdiCommand) == 8, "record header");
static_assert(sizeof(GrDdiCmdClear) == 16 && sizeof(GrDdiCmdClipPlanes) == 16 && sizeof(GrDdiCmdCursor) == 20 &&
                  sizeof(GrDdiCmdFog) == 24 && sizeof(GrDdiCmdHaze) == 20 && sizeof(GrDdiCmdIme) == 20 &&
                  sizeof(GrDdiCmdEndFrame) == 12 && sizeof(GrDdiCmdApplyState) == 12 &&
                  sizeof(GrDdiCmdRenderTarget) == 16 && sizeof(GrDdiCmdViewport) == 28 &&
                  sizeof(GrDdiCmdDrawBatch) == 16 && sizeof(GrDdiCmdDrawShader) == 16 &&
                  sizeof(GrDdiCmdDrawMaterial) == 16 && sizeof(GrDdiCmdReleaseId) == 16 && sizeof(GrDdiCmdLight) == 60 &&
                  sizeof(GrDdiCmdValidateMaterial) == 12 && sizeof(GrDdiCmdUsedIds) == 12 &&
                  sizeof(GrDdiCmdTextureUpdate) == 28,
              "records without addresses keep their layout");
static_assert(sizeof(void*) != 4 ||
                  (sizeof(GrDdiCmdGetDescription) == 20 && sizeof(GrDdiCmdGetWindow) == 12 &&
                   sizeof(GrDdiCmdCreateDevice) == 16 && sizeof(GrDdiCmdReadBack) == 28 &&
                   sizeof(GrDdiCmdAdapterInfo) == 28 && sizeof(GrDdiCmdDisplayMode) == 32 &&
                   sizeof(GrDdiCmdPerfGraph) == 16 && sizeof(GrDdiCmdDrawSubmodel) == 48),
              "records with addresses: 32-bit layout");

static_assert(sizeof(void*) != 8 ||
                  (offsetof(GrDdiCmdDrawSubmodel, constants) == 40 && sizeof(GrDdiCmdDrawSubmodel) == 56),
              "draw record: the constants address on an 8-byte boundary, padding in the size");

// The table of core entry points handed to the back end with the create-
// device record.  The back end copies it but calls the core's functions
// directly.  Slots of modules that are not part of the program are null.
enum : unsigned {
    GR_DDI_MATERIAL_GET_TEXTURES = 0,
    GR_DDI_EMPTY_PROC = 1,
    GR_DDI_DEVICE_GET_CONSTANTS = 2,
    GR_DDI_DEVICE_GET_MODE_METRIC = 3,
    GR_DDI_DEVICE_GET_MODE = 4,
    GR_DDI_DEVICE_GET_PARENT_WINDOW = 5,
    GR_DDI_DEVICE_GET_TITLE = 6,
    GR_DDI_DEVICE_SET_MODE_METRIC = 7,
    GR_DDI_DEVICE_SET_MODE = 8,
    GR_DDI_DEVICE_MARK_CHANGED = 9,
    GR_DDI_GEOMETRY_GET_VERTEX_FVF = 10,
    GR_DDI_GEOMETRY_GET_INDEX_COUNT = 11,
    GR_DDI_GEOMETRY_GET_VERTEX_COUNT = 12,
    GR_DDI_GEOMETRY_OUTPUT_VERTICES = 13,
    GR_DDI_FVF_PLANE_DISTANCES = 14,
    GR_DDI_FVF_CONVERT_VERTICES = 15,
    GR_DDI_GEOSET_GET_INDEX_DATA = 16,
    GR_DDI_GEOSET_GET_VERTEX_DATA = 17,
    GR_DDI_ID_MARK_CREATED = 18,
    GR_DDI_MODEL_GET_VALUE = 19,
    GR_DDI_PERF_ADD_COUNTER = 20,
    GR_DDI_PERF_GRAPH_GET_INFO = 21,
    GR_DDI_PERF_GRAPH_SET_TOGGLES = 22,
    GR_DDI_MATERIAL_GET_PASS = 23,
    GR_DDI_MAT_CONST_LOOKUP = 24,
    GR_DDI_MAT_CONST_GET_NAME = 25,
    GR_DDI_MATERIAL_GET_SHADER = 26,
    GR_DDI_PIXEL_PROGRAM_GET_DATA = 27,
    GR_DDI_VERTEX_PROGRAM_GET_DATA = 28,
    GR_DDI_MATERIAL_IS_BINARY = 29,
    GR_DDI_TEXTURE_RELEASE_BITS = 30,
    GR_DDI_TEXTURE_BLT = 31,
    GR_DDI_TEXTURE_BLT_RECT = 32,
    GR_DDI_TEXTURE_CUBE_BLT = 33,
    GR_DDI_TEXTURE_GET_DESC = 34,
    GR_DDI_TEXTURE_GET_FORMAT = 35,
    GR_DDI_TEXTURE_GET_TYPE = 36,
    GR_DDI_TEXTURE_IS_VALID = 37,
    GR_DDI_TRANSFORM_GET_MATRICES = 38,
    GR_DDI_TRANSFORM_GET_DEPTH_PLANES = 39,
    GR_DDI_MODEL_GET_SUBMODEL_TRANSFORM = 40,
    GR_DDI_MODEL_GET_SUBMODEL_MATRIX4X4 = 41,
    GR_DDI_MODEL_GET_BUMP_MATRICES = 42,
    GR_DDI_MODEL_GET_TEXTURE_MATRICES = 43,
    GR_DDI_CALLBACKS = 44,
};

typedef void (*GrDdiProc)();
struct GrDdiCallbacks {
    GrDdiProc proc[GR_DDI_CALLBACKS];
};

// The core's table (grdev.cpp).
extern const GrDdiCallbacks g_grDdiCallbacks;

// A back end's single entry: runs a buffer of byteCount bytes of records
// for the device id (0 for adapter and display-mode queries) and returns the
// result of the last record.
typedef int (*GrDdiEntryProc)(unsigned deviceId, unsigned byteCount, const void* buffer);
