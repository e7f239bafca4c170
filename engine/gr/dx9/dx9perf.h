// Direct3D 9 back end: the performance display, one performance graph at a
// time drawn over the picture just before it is presented or read back.
#pragma once
#include <stdint.h>
#include <d3d9.h>
#include "base/rtl/array.h"
#include "engine/gr/grddi.h"

struct Dx9Context;

// Pre-transformed line vertex: XYZRHW | DIFFUSE.
struct Dx9PerfLineVertex {
    float x, y, z, rhw;
    uint32_t color;
};
static_assert(sizeof(Dx9PerfLineVertex) == 20, "line vertex");

// Pre-transformed textured vertex: XYZRHW | DIFFUSE | TEX1.
struct Dx9PerfQuadVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Dx9PerfQuadVertex) == 28, "quad vertex");

enum : unsigned {
    DX9_PERF_LINE_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
    DX9_PERF_QUAD_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
    DX9_PERF_LABELS = 10,
};

// One graph as the display shows it: its layout for the last back-buffer
// size and one ring of samples per series.
struct Dx9PerfGraphView {
    uint32_t writePos;                   // next sample of every ring
    uint32_t width, height;              // back buffer of the last layout
    float left, bottom, right, top;      // graph rectangle
    IDirect3DTexture9* captionTexture;   // title, "Legend", "Toggles"
    TArray<Dx9PerfQuadVertex> captionQuads;
    uint32_t graphId;
    IDirect3DTexture9* labelTexture;     // ten value labels, smallest first
    TArray<Dx9PerfQuadVertex> labelQuads;
    IDirect3DTexture9* seriesTexture;    // one row per series name
    TArray<Dx9PerfQuadVertex> seriesQuads;
    float minimum, maximum;
    TArray<uint32_t> seriesColors;       // ARGB
    uint32_t seriesCount;
    uint32_t toggleState;
    uint32_t relayout;
    uint32_t toggleCount;
    IDirect3DTexture9* toggleTexture;    // one row per toggle name
    TArray<Dx9PerfQuadVertex> toggleQuads;
    TArray<Dx9PerfLineVertex>* rings;    // seriesCount rings
    TArray<Dx9PerfLineVertex> lines;     // frame, grid, legend and toggle boxes
};

struct Dx9PerfDisplay {
    uint32_t current;                    // graph id, 0: none selected
    IDirect3DDevice9* device;
    TArray<Dx9PerfGraphView*> views;     // by graph id; entry 0 stays empty
    uint32_t shown;
};

// Perf display on/off record; answers as the record.
int Dx9PerfDisplayCommand(Dx9Context* context, const GrDdiCmdPerfDisplay* cmd);
// Graph values record.
int Dx9PerfGraphValues(Dx9Context* context, const GrDdiCmdPerfGraph* cmd);
// The core released a graph: its view goes.
void Dx9PerfGraphRelease(Dx9Context* context, unsigned graphId);
// Draws the display over the current target when it exists and is shown and
// the device is not lost, from the plain state; the drawing code sets its
// vertex format again afterwards.
void Dx9PerfDisplayDraw(Dx9Context* context);
void Dx9PerfDisplayDestroy(Dx9Context* context);

// Steps the current graph forward or backward to the next id with a view.
void Dx9PerfSelectGraph(Dx9PerfDisplay* display, bool forward);
// Flips the toggle a character names ('0'..'9', 'a'..'z') on the current graph.
void Dx9PerfKey(Dx9PerfDisplay* display, unsigned character);
// Lays the view out for a back buffer of width x height when that differs
// from the last layout or a toggle changed.
void Dx9PerfGraphViewLayout(Dx9PerfGraphView* view, IDirect3DDevice9* device, unsigned width, unsigned height);
// Value label i (1..10) of a graph over minimum..maximum: whole numbers when
// the range divides into tenths evenly, else two decimals.
void Dx9PerfLabelText(float minimum, float maximum, unsigned i, wchar_t* text, unsigned size);
void Dx9PerfGraphViewAddValues(Dx9PerfGraphView* view, const float* values);
