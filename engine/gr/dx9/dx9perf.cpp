// Direct3D 9 back end: the performance display.  Lines are drawn as
// pre-transformed vertices from memory; texts are rasterised once per view
// with GDI into textures and drawn as textured quads.
#include "engine/gr/dx9/dx9perf.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9drawconst.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/grid.h"
#include "engine/gr/grperfgraph.h"

namespace {

// Colours are ARGB with full alpha. The grid lines use GREY, the name of a toggle that is off uses
// INACTIVE, and WHITE leaves a text at full brightness.
const uint32_t WHITE = 0xFFFFFFFF;
const uint32_t GREY = 0xFF7F7F7F;
const uint32_t INACTIVE = 0xFFC0C0C0;
const unsigned TEXT_WIDTH = 128;
// Height of one text row, used both as font height and as pixels on screen, since texts are drawn
// unscaled. The label offset of 8 in Dx9PerfGraphViewLayout is half of it and has to change with
// it.
const unsigned ROW = 16;

// A texture of count rows of 128 x 16 texels: each string in white with its
// coverage as alpha.  Null when it cannot be made.
IDirect3DTexture9* TextTexture(IDirect3DDevice9* device, unsigned count, const wchar_t* const* strings) {
    if (!device || !count)
        return nullptr;
    // Round the height up to a power of two, which adapters without free texture sizes need: 3
    // strings take 48 texels and get a texture 64 high. Callers therefore have to ask the texture
    // for its real height, as AddQuad does through TextureRows.
    unsigned height = 1;
    while (height < ROW * count)
        height <<= 1;
    IDirect3DTexture9* texture = nullptr;
    // The managed pool keeps a system-memory copy, so the texture outlives a device reset and the
    // text needn't be drawn again.
    if (FAILED(device->CreateTexture(TEXT_WIDTH, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr)) ||
        !texture)
        return nullptr;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = TEXT_WIDTH;
    // A negative height makes the bitmap top-down, so its first row in memory is the top row, as
    // in the locked texture. With a positive one the texts would come out upside down.
    info.bmiHeader.biHeight = -(LONG)height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    HFONT font = CreateFontW(ROW, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Verdana");
    bool drawn = false;
    if (bitmap && bits) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        // Clear everything first: texels that no text touches, including the rows of null strings
        // and the padding below the last row, must end up with alpha 0.
        memset(bits, 0, TEXT_WIDTH * height * 4);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, OPAQUE);
        for (unsigned i = 0; i < count; ++i)
            if (strings[i])
                TextOutW(dc, 0, (int)(ROW * i), strings[i], (int)wcslen(strings[i]));
        // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        // Put the old objects back before the cleanup below, because GDI doesn't delete an object
        // properly while it is selected into a device context.
        if (oldFont)
            SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
            const uint32_t* from = static_cast<const uint32_t*>(bits);
            for (unsigned y = 0; y < height; ++y) {
                // Step by the locked pitch, which may be larger than 128 * 4 bytes; the bitmap's
                // own rows are tightly packed.
                uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                // White text on black has the same value in red, green and blue, so the low byte
                // serves as coverage: 0x00808080 becomes 0x80FFFFFF. With the colour left white,
                // the vertex colour can tint the text.
                for (unsigned x = 0; x < TEXT_WIDTH; ++x)
                    to[x] = ((from[y * TEXT_WIDTH + x] & 0xFF) << 24) | 0xFFFFFF;
            }
            texture->UnlockRect(0);
            drawn = true;
        }
    }
    if (font)
        DeleteObject(font);
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    // Reached when the bitmap could not be made or the texture could not be locked; the texture
    // has undefined content then and is given up.
    if (!drawn) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

// Height of the texture in texels. A missing texture answers one row, so the division in AddQuad
// never sees 0.
unsigned TextureRows(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || !desc.Height)
        return ROW;
    return desc.Height;
}

// Two triangles showing row `row` of texture at (x, y), 128 x 16 pixels,
// texel centres on pixel centres.
void AddQuad(TArray<Dx9PerfQuadVertex>* quads, IDirect3DTexture9* texture, unsigned row, float x, float y,
             uint32_t color) {
    // The texture may be higher than its rows need, so v is taken from the real height: row 2 of a
    // texture 64 high spans v 0.5 to 0.75.
    float texHeight = (float)TextureRows(texture);
    float v0 = ROW * row / texHeight, v1 = ROW * (row + 1) / texHeight;
    // Direct3D 9 puts pixel centres on whole coordinates, so a quad at x = 100 has to run from
    // 99.5 to 227.5 for texels to map one to one; without the shift, filtering could blur the
    // text.
    float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + TEXT_WIDTH, y1 = y0 + ROW;
    const Dx9PerfQuadVertex corners[6] = {
        {x0, y0, 0, 1, color, 0, v0}, {x1, y0, 0, 1, color, 1, v0}, {x0, y1, 0, 1, color, 0, v1},
        {x1, y0, 0, 1, color, 1, v0}, {x1, y1, 0, 1, color, 1, v1}, {x0, y1, 0, 1, color, 0, v1},
    };
    quads->Append(corners, 6);
}

void AddLine(TArray<Dx9PerfLineVertex>* lines, float x0, float y0, float x1, float y1, uint32_t color) {
    const Dx9PerfLineVertex ends[2] = {{x0, y0, 0, 1, color}, {x1, y1, 0, 1, color}};
    lines->Append(ends, 2);
}

// Four separate lines, eight vertices, because the array is drawn as a line list; boxes and grid
// lines can then share one draw call.
void AddBox(TArray<Dx9PerfLineVertex>* lines, float left, float top, float right, float bottom, uint32_t color) {
    AddLine(lines, left, top, right, top, color);
    AddLine(lines, right, top, right, bottom, color);
    AddLine(lines, right, bottom, left, bottom, color);
    AddLine(lines, left, bottom, left, top, color);
}

void ReleaseTexture(IDirect3DTexture9** texture) {
    if (*texture) {
        (*texture)->Release();
        *texture = nullptr;
    }
}

// Takes null, since the views array has empty slots. The view and its rings were built with
// placement new in ALLOC memory, so their destructors are called by hand before FREE, and the
// rings go while seriesCount can still be read.
void ViewDestroy(Dx9PerfGraphView* view) {
    if (!view)
        return;
    ReleaseTexture(&view->captionTexture);
    ReleaseTexture(&view->labelTexture);
    ReleaseTexture(&view->seriesTexture);
    ReleaseTexture(&view->toggleTexture);
    if (view->rings) {
        for (unsigned i = 0; i < view->seriesCount; ++i)
            view->rings[i].~TArray<Dx9PerfLineVertex>();
        FREE(view->rings);
    }
    view->~Dx9PerfGraphView();
    FREE(view);
}

// A view of the graph from the core's description; null for a graph without
// series.
Dx9PerfGraphView* ViewCreate(IDirect3DDevice9* device, unsigned graphId) {
    const wchar_t* title = nullptr;
    unsigned seriesCount = 0, toggleCount = 0, toggleState = 0;
    const wchar_t* const* seriesNames = nullptr;
    const wchar_t* const* toggleNames = nullptr;
    const unsigned* colors = nullptr;
    float range[2] = {0, 0};
    GrDdiPerfGraphGetInfo(graphId, &title, &seriesCount, &seriesNames, &colors, range, &toggleCount, &toggleNames,
                          &toggleState);
    if (!seriesCount || !seriesNames || !colors)
        return nullptr;
    // The toggle states share one 32-bit mask, so a graph with more than 32 toggles, or with
    // toggles but no names, is shown without any.
    if (toggleCount > 32 || (toggleCount && !toggleNames))
        toggleCount = 0;

    void* memory = ALLOC(sizeof(Dx9PerfGraphView), MEM_FLAG_ZERO);
    Dx9PerfGraphView* view = new (memory) Dx9PerfGraphView();
    view->graphId = graphId;
    view->left = 4.0f;
    view->minimum = range[0];
    view->maximum = range[1];
    view->seriesCount = seriesCount;
    view->seriesColors.Set(colors, seriesCount);
    view->toggleCount = toggleCount;
    view->toggleState = toggleState;
    view->seriesTexture = TextTexture(device, seriesCount, seriesNames);
    if (toggleCount)
        view->toggleTexture = TextTexture(device, toggleCount, toggleNames);
    // The rows are addressed by number in Dx9PerfGraphViewLayout: 0 the title, 1 the legend, 2 the
    // toggles. A missing title becomes an empty string and keeps its row.
    const wchar_t* captions[3] = {title ? title : L"", L"Legend", L"Toggles"};
    view->captionTexture = TextTexture(device, 3, captions);
    view->rings = static_cast<TArray<Dx9PerfLineVertex>*>(
        ALLOC(sizeof(TArray<Dx9PerfLineVertex>) * seriesCount, MEM_FLAG_ZERO));
    // The block is raw memory, so every ring has to be constructed in place before use;
    // ViewDestroy undoes this one by one.
    for (unsigned i = 0; i < seriesCount; ++i)
        new (&view->rings[i]) TArray<Dx9PerfLineVertex>(64);
    return view;
}

// Builds the scale texts once, as the range of a view is set only at creation. Row i - 1 holds the
// label of i tenths of the range, so row 0 is the lowest value shown.
void MakeLabels(Dx9PerfGraphView* view, IDirect3DDevice9* device) {
    if (view->labelTexture)
        return;
    wchar_t text[DX9_PERF_LABELS][32];
    const wchar_t* rows[DX9_PERF_LABELS];
    for (unsigned i = 1; i <= DX9_PERF_LABELS; ++i) {
        Dx9PerfLabelText(view->minimum, view->maximum, i, text[i - 1], 32);
        rows[i - 1] = text[i - 1];
    }
    view->labelTexture = TextTexture(device, DX9_PERF_LABELS, rows);
}

void DrawQuads(IDirect3DDevice9* device, IDirect3DTexture9* texture, const TArray<Dx9PerfQuadVertex>& quads) {
    if (!quads.Count())
        return;
    device->SetTexture(0, texture);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, quads.Count() / 3, quads.Ptr(), sizeof(Dx9PerfQuadVertex));
}

// Lays the view out for the current back buffer and draws it in a scene of its own. It sets
// formats, textures and stream data directly on the device, so the records kept of that state have
// to be corrected around it.
void ViewDraw(Dx9Context* context, Dx9PerfGraphView* view) {
    IDirect3DDevice9* device = context->device;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return;
    D3DSURFACE_DESC desc;
    HRESULT hr = backBuffer->GetDesc(&desc);
    // GetBackBuffer added a reference. It is dropped before the result is checked, so both paths
    // release it; a reference left over would make a later device reset fail.
    backBuffer->Release();
    if (FAILED(hr))
        return;
    // This has to precede the drawing, because it fills the vertex arrays and makes the label
    // texture.
    Dx9PerfGraphViewLayout(view, device, desc.Width, desc.Height);

    if (Dx9BeginScene(context))
        return;
    // The texture binder must not believe a game texture is still bound
    // where the display's own go.
    Dx9TextureUnbindAll(context);
    device->SetFVF(DX9_PERF_LINE_FVF);
    if (view->lines.Count())
        device->DrawPrimitiveUP(D3DPT_LINELIST, view->lines.Count() / 2, view->lines.Ptr(),
                                sizeof(Dx9PerfLineVertex));
    // A strip of n vertices has n - 1 lines. Rings with fewer than two vertices are skipped, as an
    // empty one would wrap the unsigned count around.
    for (unsigned i = 0; i < view->seriesCount; ++i)
        if (view->rings[i].Count() > 1)
            device->DrawPrimitiveUP(D3DPT_LINESTRIP, view->rings[i].Count() - 1, view->rings[i].Ptr(),
                                    sizeof(Dx9PerfLineVertex));
    device->SetFVF(DX9_PERF_QUAD_FVF);
    DrawQuads(device, view->labelTexture, view->labelQuads);
    DrawQuads(device, view->captionTexture, view->captionQuads);
    DrawQuads(device, view->seriesTexture, view->seriesQuads);
    if (view->toggleCount)
        DrawQuads(device, view->toggleTexture, view->toggleQuads);
    // Leaves the device with no texture in stage 0, matching what the binder was told above, and
    // drops the device's reference to the view's texture.
    device->SetTexture(0, nullptr);
    Dx9EndScene(context);
    // Drawing from memory unbinds stream 0.
    context->drawState.vertexBuffer = nullptr;
    context->drawState.stride = 0;
}

}  // namespace

// Writes the value i tenths up the range, cut to size characters including the terminator. Whole
// numbers are used when the span is a multiple of 10: 0 to 100 gives "30" for i = 3, while 0 to 33
// gives "3.30" for i = 1.
void Dx9PerfLabelText(float minimum, float maximum, unsigned i, wchar_t* text, unsigned size) {
    if (!size)
        return;
    float span = maximum - minimum;
    const char* format = fmodf(span, 10.0f) < 0.01f ? "%0.0f" : "%0.2f";
    char narrow[64];
    snprintf(narrow, sizeof(narrow), format, (double)(minimum + (i / 10.0f) * span));
    unsigned n = 0;
    for (; narrow[n] && n + 1 < size; ++n)
        text[n] = (wchar_t)(unsigned char)narrow[n];
    text[n] = 0;
}

// Rebuilds the vertices when the back buffer size changed or relayout is set, and otherwise
// returns at once. A back buffer of 800 x 600 puts the graph at x 4 to 612 and y 120 to 480, with
// 192 pixels at the right left for labels, legend and toggles.
void Dx9PerfGraphViewLayout(Dx9PerfGraphView* view, IDirect3DDevice9* device, unsigned width, unsigned height) {
    bool resized = view->width != width || view->height != height;
    if (!resized && !view->relayout)
        return;
    float w = (float)width;
    unsigned graphHeight = height * 60 / 100;
    unsigned top = (height - graphHeight) / 2;
    view->left = 4.0f;
    // The difference is unsigned; the cast to int turns a width below 192 into a small negative
    // number instead of a huge one.
    view->right = (float)(int)(width - 192) + 4.0f;
    view->top = (float)top;
    view->bottom = (float)(top + graphHeight);
    view->width = width;
    view->height = height;

    // Ring vertices hold pixel positions, so a new size discards the history and starts with flat
    // lines at the minimum. A relayout alone, as after a toggle, keeps the samples. There is one
    // sample every 2 pixels: a width of 800 gives 304, the last at x = 610.
    if (resized) {
        unsigned samples = width > 192 ? (width - 192) / 2 : 0;
        for (unsigned i = 0; i < view->seriesCount; ++i) {
            TArray<Dx9PerfLineVertex>& ring = view->rings[i];
            ring.Clear();
            for (unsigned k = 0; k < samples; ++k) {
                Dx9PerfLineVertex v = {4.0f + 2.0f * k, view->bottom, 0, 1, view->seriesColors[i]};
                ring.Add(v);
            }
        }
        // A shorter ring would leave the sweep outside it for good.
        if (view->writePos >= samples)
            view->writePos = 0;
    }

    view->lines.Clear();
    AddBox(&view->lines, view->left, view->top, view->right, view->bottom, WHITE);
    for (unsigned i = 1; i <= 9; ++i) {
        float y = view->top + (view->bottom - view->top) * i / 10.0f;
        AddLine(&view->lines, 5.0f, y, view->right, y, GREY);
    }

    // The labels come before their quads, because AddQuad reads the texture's height.
    MakeLabels(view, device);
    view->labelQuads.Clear();
    for (unsigned j = 0; j < DX9_PERF_LABELS; ++j) {
        // The 16-pixel text is centred on its grid line by the 8 subtracted. Screen y grows
        // downward while the rows grow with the value, hence 9 - j: j = 0 puts row 9, the maximum,
        // at the top edge.
        float y = floorf(view->top + (view->bottom - view->top) * j / 10.0f) - 8.0f;
        AddQuad(&view->labelQuads, view->labelTexture, 9 - j, floorf(view->right) + 1.0f, y, WHITE);
    }

    float boxLeft = w - 124.0f;
    float legendTop = view->top;
    float legendBottom = legendTop + ROW * view->seriesCount;
    AddBox(&view->lines, boxLeft, legendTop, boxLeft + 120.0f, legendBottom, WHITE);
    view->seriesQuads.Clear();
    for (unsigned i = 0; i < view->seriesCount; ++i)
        AddQuad(&view->seriesQuads, view->seriesTexture, i, boxLeft, legendTop + ROW * i, view->seriesColors[i]);

    view->captionQuads.Clear();
    AddQuad(&view->captionQuads, view->captionTexture, 0, 4.0f, view->top - ROW, WHITE);
    AddQuad(&view->captionQuads, view->captionTexture, 1, boxLeft, legendTop - ROW, WHITE);

    view->toggleQuads.Clear();
    if (view->toggleCount) {
        // The gap of 20 leaves room for the 16-pixel caption above the box. With three series and
        // a top of 120 the legend ends at 168, the caption stands at 172 and the toggle box starts
        // at 188.
        float boxTop = legendBottom + 20.0f;
        AddBox(&view->lines, boxLeft, boxTop, boxLeft + 120.0f, boxTop + 20.0f * view->toggleCount, WHITE);
        for (unsigned i = 0; i < view->toggleCount; ++i) {
            float x = boxLeft + 2.0f, y = boxTop + 2.0f + 20.0f * i;
            AddBox(&view->lines, x, y, x + 16.0f, y + 16.0f, WHITE);
            bool on = (view->toggleState >> i) & 1;
            if (on) {
                AddLine(&view->lines, x + 3.0f, y + 8.0f, x + 7.0f, y + 12.0f, WHITE);
                AddLine(&view->lines, x + 7.0f, y + 12.0f, x + 13.0f, y + 4.0f, WHITE);
            }
            AddQuad(&view->toggleQuads, view->toggleTexture, i, boxLeft + 20.0f, y, on ? WHITE : INACTIVE);
        }
        AddQuad(&view->captionQuads, view->captionTexture, 2, boxLeft, boxTop - ROW, WHITE);
    }
    view->relayout = 0;
}

// Stores one sample per series; values must hold seriesCount floats. The vertices keep their x and
// only y is overwritten at writePos, so the graph is swept from left to right and new samples
// replace the oldest.
void Dx9PerfGraphViewAddValues(Dx9PerfGraphView* view, const float* values) {
    if (!view || !values || !view->rings || !view->seriesCount)
        return;
    // The first ring's length stands for all, since the layout gives every ring the same number of
    // vertices. Without vertices, as on a back buffer narrower than 194 pixels, the sample is
    // dropped.
    unsigned length = view->rings[0].Count();
    if (!length || view->writePos >= length)
        return;
    float span = view->maximum - view->minimum;
    for (unsigned i = 0; i < view->seriesCount; ++i) {
        float t;
        if (span > 0.0f)
            t = (values[i] - view->minimum) / span;
        else
            t = values[i] >= view->maximum ? 1.0f : 0.0f;   // an empty range has no inside
        // Written as a negation so that a NaN, which fails every comparison, also lands on 0 and
        // doesn't reach the vertices.
        if (!(t > 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        // Large values lie higher, at smaller y: 25 in a range of 0 to 100, with top 120 and
        // bottom 480, gives t = 0.25 and y = 390.
        view->rings[i][view->writePos].y = view->top + (1.0f - t) * (view->bottom - view->top);
    }
    if (++view->writePos >= length)
        view->writePos = 0;
}

// Steps through the slots, wrapping at both ends, until one holds a view. With views in slots 1
// and 3, going forward from 3 passes the empty slot 0 and selects 1. The starting slot is tried
// last, so a sole view stays selected, and with no views current is left unchanged.
void Dx9PerfSelectGraph(Dx9PerfDisplay* display, bool forward) {
    unsigned count = display->views.Count();
    if (!count)
        return;
    unsigned start = display->current < count ? display->current : 0;
    unsigned id = start;
    do {
        id = forward ? (id + 1) % count : (id ? id - 1 : count - 1);
        if (display->views[id]) {
            display->current = id;
            return;
        }
    } while (id != start);
}

// Flips a toggle of the selected graph: '0' to '9' are bits 0 to 9 and 'a' to 'v' bits 10 to 31.
// The modulo keeps the shift below 32, so 'w' to 'z' fall on bits 0 to 3 again. Other characters,
// capitals included, do nothing.
void Dx9PerfKey(Dx9PerfDisplay* display, unsigned character) {
    if (!display || display->current >= display->views.Count())
        return;
    Dx9PerfGraphView* view = display->views[display->current];
    if (!view)
        return;
    unsigned bit;
    if (character >= '0' && character <= '9')
        bit = character - '0';
    else if (character >= 'a' && character <= 'z')
        bit = (character - 'a' + 10) % 32;
    else
        return;
    view->toggleState ^= 1u << bit;
    // The tick marks are part of the stored vertices, so the next draw has to lay the view out
    // again.
    view->relayout = 1;
    GrDdiPerfGraphSetToggles(view->graphId, view->toggleState);
}

// Shows or hides the display, creating it the first time it is shown. Hiding only clears the flag:
// the views stay, and Dx9PerfGraphValues goes on recording.
int Dx9PerfDisplayCommand(Dx9Context* context, const GrDdiCmdPerfDisplay* cmd) {
    if (!context || !context->device) {
        ASSERT_MSG(false, "context->device");
        return DDI_ERR_NO_DEVICE;
    }
    if (context->devLost)
        return DDI_ERR_DEVICE_LOST;
    Dx9PerfDisplay* display = context->perfDisplay;
    if (cmd->show) {
        if (!display) {
            void* memory = ALLOC(sizeof(Dx9PerfDisplay), MEM_FLAG_ZERO);
            display = new (memory) Dx9PerfDisplay();
            display->device = context->device;
            display->views.SetAlloc(64);
            // Slot 0 stays empty: views are indexed by graph id and 0 is not a valid one, which
            // lets current = 0 mean that nothing is selected.
            display->views.Add(nullptr);
            display->shown = 1;
            context->perfDisplay = display;
        }
        display->shown = 1;
    } else if (display) {
        display->shown = 0;
    }
    return DDI_OK;
}

// Adds a sample to a graph, making its view on the first values that arrive. Values sent before
// the display exists are dropped, and this still answers DDI_OK, as does a graph for which
// ViewCreate returns null; that one is tried again with the next values.
int Dx9PerfGraphValues(Dx9Context* context, const GrDdiCmdPerfGraph* cmd) {
    Dx9PerfDisplay* display = context ? context->perfDisplay : nullptr;
    if (!display || !cmd->graphId || cmd->graphId == DDI_INVALID_ID)
        return DDI_OK;
    if (cmd->graphId >= display->views.Count())
        display->views.GrowZero(cmd->graphId + 1 - display->views.Count());
    Dx9PerfGraphView* view = display->views[cmd->graphId];
    if (!view) {
        view = ViewCreate(context->device, cmd->graphId);
        if (!view)
            return DDI_OK;
        GrDdiIdMarkCreated(context->deviceId, DDI_TYPE_PERF_GRAPH, cmd->graphId);
        display->views[cmd->graphId] = view;
    }
    Dx9PerfGraphViewAddValues(view, cmd->values);
    return DDI_OK;
}

void Dx9PerfGraphRelease(Dx9Context* context, unsigned graphId) {
    Dx9PerfDisplay* display = context ? context->perfDisplay : nullptr;
    if (!display || graphId >= display->views.Count() || !display->views[graphId])
        return;
    ViewDestroy(display->views[graphId]);
    // Empty the slot before choosing another graph, or the search could come back to the destroyed
    // view. If current still names this slot afterwards, no other view exists and the selection is
    // cleared.
    display->views[graphId] = nullptr;
    if (display->current == graphId) {
        Dx9PerfSelectGraph(display, true);
        if (display->current == graphId)
            display->current = 0;
    }
}

void Dx9PerfDisplayDraw(Dx9Context* context) {
    Dx9PerfDisplay* display = context->perfDisplay;
    if (!display || !display->shown || context->devLost || !context->device)
        return;
    // Nothing may be selected yet, or the selection may be gone; take the next view there is. The
    // same test follows because the search can find none.
    if (!display->current || display->current >= display->views.Count() || !display->views[display->current])
        Dx9PerfSelectGraph(display, true);
    if (!display->current || display->current >= display->views.Count() || !display->views[display->current])
        return;
    Dx9ShaderSetPlainStates(context);
    Dx9FlushVertexConstants(context);
    ViewDraw(context, display->views[display->current]);
    // ViewDraw called SetFVF itself, so the vertex format remembered for the draw batches no
    // longer matches the device.
    Dx9DrawForgetVertexFormat(context);
}

void Dx9PerfDisplayDestroy(Dx9Context* context) {
    Dx9PerfDisplay* display = context->perfDisplay;
    if (!display)
        return;
    for (Dx9PerfGraphView* view : display->views)
        ViewDestroy(view);
    display->~Dx9PerfDisplay();
    FREE(display);
    // With the pointer null, later values and draws are ignored until a show command makes a new
    // display.
    context->perfDisplay = nullptr;
}
