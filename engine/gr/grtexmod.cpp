// Texture modification queue.
//
// A modification of a modifiable texture (colour adjustment, blit, level
// removal, unpacking, and the copy behind copy on write) runs at once when
// its textures are loaded, have nothing queued and the frame's budget
// allows.  Otherwise it becomes a node appended to the queue of its target
// and, for a blit or copy, to the queue of its source as well, so the queues
// of several textures interleave and keep their order: a blit from A sees A
// as it was after everything queued on A before the blit.  Queued nodes run
// in the frame step within the budget, or all at once when somebody needs
// the result (the back end re-creating the texture, an alpha sample,
// Finish).  A texture whose queue is blocked by another texture waits on a
// side list so that the next one gets its turn.
#include "engine/gr/grtex.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgadj.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgunpack.h"

namespace {

// A blending blit from a source with a side above this adds GR_TEXTURE_BIG_BLT_COST to the frame's
// modCount instead of 1. The full source size counts, not the rectangle or level read: 64x64 costs
// 1, 65x8 costs 10.
const unsigned GR_TEXTURE_BIG_SOURCE = 64;
const unsigned GR_TEXTURE_BIG_BLT_COST = 10;

// Links the node at the tail of data's queue through the given link, which must be the node's own
// target or source link. It also moves data to the end of modList, so a texture with queued work
// is listed once, and new work sends it behind the others.
void Append(CIGrTexture2dData* data, CIGrTextureMod* node, GrTextureModLink* link) {
    link->data = data;
    link->prev = data->m_modTail;
    link->next = nullptr;
    if (!data->m_modTail) {
        if (data->m_modHead)
            AssertFail("!data->m_modHead", __FILE__, __LINE__);
        data->m_modHead = node;
    } else {
        CIGrTextureMod* prev = data->m_modTail;
        if (!(prev->m_linkTarget.data == data || prev->m_linkSource.data == data))
            AssertFail("prev->m_linkTarget.data == data", __FILE__, __LINE__);
        // The previous node may sit in this queue as a blit into data or as a blit out of it, so
        // its link has to be picked by data. LinkOf falls back to the source link without
        // checking, hence the assertion before it.
        prev->LinkOf(data)->next = node;
    }
    data->m_modTail = node;
    data->m_modLink.Unlink();
    IGrTextureModule().modList.LinkTail(data);
}

// Takes the node out of one queue. A link without data belongs to a single-texture modification
// and is skipped. The link's data pointer stays set; only its neighbours are cleared.
void Unlink(CIGrTextureMod* node, GrTextureModLink* link) {
    CIGrTexture2dData* data = link->data;
    if (!data)
        return;
    if (link->prev)
        link->prev->LinkOf(data)->next = link->next;
    else
        data->m_modHead = link->next;
    if (link->next)
        link->next->LinkOf(data)->prev = link->prev;
    else
        data->m_modTail = link->prev;
    if (!(!data->m_modHead || data->m_modTail))
        AssertFail("!data->m_modHead || data->m_modTail", __FILE__, __LINE__);
    // A texture is listed in modList only while its queue holds something.
    // IGrTextureModProcessFrame relies on this to tell a finished texture from a blocked one.
    if (!data->m_modHead)
        data->m_modLink.Unlink();
    link->prev = link->next = nullptr;
    (void)node;
}

// Size of a mip level, halved per level and never below 1: level 2 of 8x2 is 2x1, as 2 >> 2 would
// give 0.
Coord2u LevelDims(const Coord2u& dims, unsigned level) {
    Coord2u d = {dims.x >> level, dims.y >> level};
    d.x = d.x ? d.x : 1;
    d.y = d.y ? d.y : 1;
    return d;
}

void DirtyWhole(CIGrTexture2dData* data) {
    data->AddDirtyRect(Rect2u{0, 0, data->m_dims.x, data->m_dims.y});
}

// Both colour steps go into one matrix, so the image is processed once for all of its levels.
// Brightness 0, contrast 1, hue 0, saturation 1 and luminance 1 are the neutral values, and a step
// whose values are all neutral is left out of the matrix.
void ProcessAdjust(CIGrTexture2dData* dest, const CIGrTextureMod* node) {
    // An empty texture has nothing to adjust yet.
    if (!dest->m_bits)
        return;
    const auto& a = node->m_args.adjust;
    ImgAdjMatrix matrix;
    ImgAdjMatrixIdentity(&matrix);
    if (a.brightness != 0.0f || a.contrast != 1.0f)
        ImgAdjMatrixBrightnessContrast(a.brightness, a.contrast, &matrix);
    if (a.hue != 0.0f || a.saturation != 1.0f || a.luminance != 1.0f)
        ImgAdjMatrixHueSaturation(a.hue, a.saturation, a.luminance, &matrix);
    ImgAdjust(dest->m_bits, dest->m_format, dest->m_dims, dest->m_levels, &matrix);
    DirtyWhole(dest);
    IGrTextureModule().modCount += 1;
}

// Blits level levelOffset of the source onto level 0 of the destination, the next source level
// onto level 1, and so on. Every early return leaves the destination's contents as they were; the
// caller still discards the node.
void ProcessBlt(CIGrTexture2dData* dest, CIGrTexture2dData* source, const CIGrTextureMod* node) {
    if (!source->m_valid)
        return;
    // Must come before the check of the source's bits: a device-transfer texture may have dropped
    // them after its upload.
    source->ReloadIfNeeded();
    if (!dest->m_ready) {
        AssertFail("m_ready", __FILE__, __LINE__);
        return;
    }
    if (!source->m_bits) {
        AssertFail("source.m_bits", __FILE__, __LINE__);
        return;
    }
    if (!source->m_ready) {
        AssertFail("source.m_ready", __FILE__, __LINE__);
        return;
    }
    const auto& b = node->m_args.blt;
    const unsigned k = b.levelOffset;
    if (!dest->m_levels || source->m_levels <= k) {
        LogMsg(LOG_SEVERITY_WARNING, "ProcessBlt(): Level offset beyond available level data");
        return;
    }
    const Coord2u dd = LevelDims(dest->m_dims, 0);
    const Coord2u sd = LevelDims(source->m_dims, k);
    Coord2u p = b.destPos;
    Rect2u r = b.sourceRect;
    // Clamping the position first keeps dd.x - p.x from wrapping below zero. The rectangle is then
    // cut to the source level and to the room left in the destination: with 64 texels, position
    // 48, a 32 wide source and x from 0 to 0xFFFFFFFF, x1 becomes 32 and then 16. The sum is taken
    // in 64 bits because x0 comes from the caller and may be large.
    p.x = p.x < dd.x ? p.x : dd.x;
    p.y = p.y < dd.y ? p.y : dd.y;
    r.x1 = r.x1 < sd.x ? r.x1 : sd.x;
    if ((uint64_t)r.x1 > (uint64_t)r.x0 + (dd.x - p.x))
        r.x1 = (unsigned)((uint64_t)r.x0 + (dd.x - p.x));
    r.y1 = r.y1 < sd.y ? r.y1 : sd.y;
    if ((uint64_t)r.y1 > (uint64_t)r.y0 + (dd.y - p.y))
        r.y1 = (unsigned)((uint64_t)r.y0 + (dd.y - p.y));
    // Also catches a position at or past the destination's edge, where no room is left. From here
    // on the width and height are at least 1, so the subtractions below cannot wrap.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) {
        LogMsg(LOG_SEVERITY_WARNING, "ProcessBlt(): Rectangle entirely outside bounds");
        return;
    }
    // The formats come from the files the textures were loaded from: a
    // pairing the image library has no routine for (an alpha transfer into
    // an image that is not block-compressed, say) leaves the destination
    // as it is.
    const ImgBltEntry* passOne = nullptr;
    const ImgBltEntry* passTwo = nullptr;
    // Asked before the destination is allocated, so that an unsupported pairing does not leave an
    // empty texture with a new image nobody has filled.
    if (!ImgBltLookupRoutines(dest->m_format, source->m_format, b.bltFlags, true, &passOne, &passTwo)) {
        LogMsg(LOG_SEVERITY_WARNING, "ProcessBlt(): no blit from format %u to format %u (flags 0x%x)",
               source->m_format, dest->m_format, b.bltFlags);
        return;
    }

    bool allocated = false;
    if (!dest->m_bits) {
        dest->m_bits = GrImageAlloc(dest->m_format, dest->m_dims, dest->m_levels, nullptr);
        if (!dest->m_bits)
            return;
        allocated = true;
        // Whatever the blit does not cover starts cleared.
        if (p.x || p.y || r.x1 - r.x0 != dd.x || r.y1 - r.y0 != dd.y)
            for (unsigned i = 0; i < dest->m_levels; ++i)
                MemZero(dest->m_bits[i], ImgCalcFormatLevelSize(dest->m_format, dest->m_dims, i));
    }

    // Never more levels than the source has from k on.
    const unsigned n = dest->m_levels < source->m_levels - k ? dest->m_levels : source->m_levels - k;
    // The position needs no test here. The clipping limits x1 to dd.x - p.x, so a rectangle that
    // still spans the full width of an equally wide destination implies p.x is 0, and likewise for
    // y.
    if (dd.x == sd.x && dd.y == sd.y && !r.x0 && !r.y0 && r.x1 == sd.x && r.y1 == sd.y) {
        ImgBltLevels(dest->m_bits, nullptr, dest->m_format, nullptr, source->m_bits + k, nullptr, source->m_format,
                     nullptr, dd, n, b.bltFlags, nullptr);
    } else {
        ImgBlt(dest->m_bits, nullptr, dest->m_format, p, dd, nullptr, source->m_bits + k, nullptr, source->m_format, r,
               sd, nullptr, n, b.bltFlags, nullptr);
    }
    // Levels the source could not supply are built from those just written. With 7 levels on both
    // sides and an offset of 2, n is 5 and levels 5 and 6 are generated. The level check above
    // guarantees n is at least 1.
    if (n < dest->m_levels)
        ImgMipGenerate(dest->m_bits, dest->m_format, dest->m_dims, nullptr, n, dest->m_levels);

    // A newly allocated image has no earlier contents to patch, so the texture as a whole is
    // marked changed. Otherwise a dirty rectangle in level 0 coordinates is enough, widened to the
    // whole texture when a level offset was used.
    if (allocated)
        dest->MarkChanged();
    else if (k)
        DirtyWhole(dest);
    else
        dest->AddDirtyRect(Rect2u{p.x, p.y, p.x + (r.x1 - r.x0), p.y + (r.y1 - r.y0)});
    // Only blending blits use up the budget; a plain blit adds nothing to modCount.
    if (b.bltFlags & GR_BLT_BLEND)
        IGrTextureModule().modCount +=
            source->m_dims.x > GR_TEXTURE_BIG_SOURCE || source->m_dims.y > GR_TEXTURE_BIG_SOURCE
                ? GR_TEXTURE_BIG_BLT_COST
                : 1;
}

// Drops the largest level, so 64x32 with 7 levels becomes 32x16 with 6. It refuses once either
// side equals the format's block size: with 4x4 blocks, 8x4 stays as it is. A texture without bits
// just gets the smaller size and count.
void ProcessRemoveLevel(CIGrTexture2dData* dest, unsigned markChanged) {
    const Coord2u block = ImgFmtGetBlockSize(dest->m_format);
    if (dest->m_levels > 1 && dest->m_dims.x != block.x && dest->m_dims.y != block.y) {
        const Coord2u dims = LevelDims(dest->m_dims, 1);
        if (dest->m_bits) {
            // The resize needs the old level count, and m_dims and m_levels change only after it
            // succeeded, so a failed allocation leaves the texture consistent.
            void** resized = ImgMemResizeFormat(dest->m_bits, dest->m_format, dims, dest->m_levels - 1);
            if (!resized) {
                LogMsg(LOG_SEVERITY_WARNING, "ProcessRemoveLevel(): no memory for the smaller texture");
                return;
            }
            dest->m_bits = resized;
        }
        dest->m_levels -= 1;
        dest->m_dims = dims;
        if (markChanged)
            dest->MarkChanged();
        return;
    }
    LogMsg(LOG_SEVERITY_WARNING, "ProcessRemoveLevel(): Attempted to remove last level");
}

void ProcessUnpack(CIGrTexture2dData* dest, unsigned key) {
    // An empty texture has nothing to unpack yet.
    if (!dest->m_bits)
        return;
    ImgUnpack(dest->m_bits, dest->m_format, dest->m_dims, dest->m_levels, key);
    DirtyWhole(dest);
    IGrTextureModule().modCount += 1;
}

// Whether data may take part in node now: ready, or the copy's target.
bool ReadyFor(const CIGrTexture2dData* data, const CIGrTextureMod* node) {
    // A copy replaces the target's bits, format and size and sets m_ready itself. Demanding a
    // ready target would leave the copy, and everything queued behind it, waiting forever.
    return data->m_ready || (node->m_modType == GR_TEXMOD_COPY && node->m_linkTarget.data == data);
}

// The target of a modification through texture: its own data after copy on
// write.  Null (asserted) for a texture that may not be modified.
CIGrTexture2dData* Target(HGrTexture texture, CIGrTexture** texturePtr) {
    CIGrTexture* ptr = IGrTextureFromHandle(texture);
    *texturePtr = ptr;
    if (!ptr)
        return nullptr;
    // The cast at the end depends on this check, as cube data shares the same base class.
    if (IGrTextureGetType(ptr) != DDI_TEXTURE_2D) {
        AssertFail("IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(ptr->m_data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)) {
        AssertFail("data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION", __FILE__, __LINE__);
        return nullptr;
    }
    if (ptr->m_data->GetFlags() & DDI_TEXTURE_RENDER_TARGET) {
        AssertFail("!target->IsRenderTarget()", __FILE__, __LINE__);
        return nullptr;
    }
    // Comes after all the checks, so a refused call costs no copy. The data pointer is read again
    // afterwards because copy on write may have given the texture object new data.
    IGrTextureMakeUnique(ptr);
    return static_cast<CIGrTexture2dData*>(ptr->m_data);
}

// Runs node now or queues it (marking the target changed).
void Submit(CIGrTextureMod* node, bool now) {
    // This node was never linked into a queue, so it is freed directly. IGrTextureModFree would
    // take its null neighbours to mean that it is the only entry of both queues.
    if (now) {
        IGrTextureModApply(node);
        if (node->m_source)
            node->m_source->Release();
        MemFree(node);
        return;
    }
    CIGrTexture2dData* target = node->m_linkTarget.data;
    IGrTextureModAppend(node);
    target->MarkChanged();
}

// The budget is tested before a modification and charged after it, so the last one may overshoot:
// with a limit of 20 and 19 used, a big blending blit still runs and leaves the count at 29.
bool UnderLimit() {
    const GrTextureModule& module = IGrTextureModule();
    return module.modCount < module.modLimit;
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes

CIGrTextureMod* IGrTextureModCreate(unsigned type, CIGrTexture2dData* target, CIGrTexture2dData* source) {
    // The zeroed memory gives the node null neighbours and arguments; the caller fills in m_args.
    // The node holds a reference on its source until it is freed, but none on its target.
    CIGrTextureMod* node = static_cast<CIGrTextureMod*>(ALLOC(sizeof(CIGrTextureMod), MEM_FLAG_ZERO));
    node->m_modType = type;
    node->m_linkTarget.data = target;
    node->m_source = source;
    node->m_linkSource.data = source;
    if (source)
        source->AddRef();
    return node;
}

// Target and source must differ: LinkOf prefers the target link, so in a queue shared by both the
// source link could not be found.
void IGrTextureModAppend(CIGrTextureMod* node) {
    Append(node->m_linkTarget.data, node, &node->m_linkTarget);
    if (node->m_linkSource.data)
        Append(node->m_linkSource.data, node, &node->m_linkSource);
}

// Both unlinks come before the release, which may destroy the source while its queue would still
// point at this node.
void IGrTextureModFree(CIGrTextureMod* node) {
    Unlink(node, &node->m_linkTarget);
    Unlink(node, &node->m_linkSource);
    if (node->m_source)
        node->m_source->Release();
    MemFree(node);
}

// Runs the modification only; unlinking and freeing the node is left to the caller. The copy is
// handled before the validity check because the target takes over m_valid from its source.
void IGrTextureModApply(CIGrTextureMod* node) {
    CIGrTexture2dData* dest = node->m_linkTarget.data;
    if (node->m_modType == GR_TEXMOD_COPY) {
        IGrTextureCopyData(dest, node->m_source);
        return;
    }
    if (!dest->m_valid)
        return;
    if (!(dest->m_flags & GR_TEXTURE_ENABLE_MODIFICATION)) {
        AssertFail("m_flags & GR_TEXTURE_ENABLE_MODIFICATION", __FILE__, __LINE__);
        return;
    }
    if (dest->m_flags & DDI_TEXTURE_RENDER_TARGET) {
        AssertFail("!(m_flags & DDI_TEXTURE_RENDER_TARGET)", __FILE__, __LINE__);
        return;
    }
    switch (node->m_modType) {
        case GR_TEXMOD_ADJUST:
            ProcessAdjust(dest, node);
            break;
        case GR_TEXMOD_BLT:
            ProcessBlt(dest, node->m_source, node);
            break;
        case GR_TEXMOD_REMOVE_LEVEL:
            ProcessRemoveLevel(dest, node->m_args.markChanged);
            break;
        case GR_TEXMOD_UNPACK:
            ProcessUnpack(dest, node->m_args.unpackKey);
            break;
        default:
            AssertFail("No valid case for switch variable 'm_modType'", __FILE__, __LINE__);
            break;
    }
}

void IGrTextureCopyData(CIGrTexture2dData* dest, CIGrTexture2dData* source) {
    GrImageFree(dest->m_bits);
    dest->m_bits = nullptr;
    dest->m_format = source->m_format;
    dest->m_dims = source->m_dims;
    dest->m_valid = source->m_valid;
    // The level count follows dest's own flags and may differ from the source's. Shared levels are
    // copied and the rest generated: if dest gets 7 levels and the source has 1, level 0 is copied
    // and 1 to 6 are built.
    dest->m_levels = CIGrTexture2dData::CalcLevels(source->m_dims, 0, dest->m_flags & GR_TEXTURE_NO_MIPMAPS);
    if (source->m_bits && dest->m_levels) {
        dest->m_bits = GrImageAlloc(dest->m_format, dest->m_dims, dest->m_levels, nullptr);
        const unsigned n = dest->m_levels < source->m_levels ? dest->m_levels : source->m_levels;
        for (unsigned i = 0; dest->m_bits && i < n; ++i)
            MemCopy(dest->m_bits[i], source->m_bits[i], ImgCalcFormatLevelSize(dest->m_format, dest->m_dims, i));
        if (dest->m_bits && n < dest->m_levels)
            ImgMipGenerate(dest->m_bits, dest->m_format, dest->m_dims, nullptr, n ? n : 1, dest->m_levels);
    }
    // Set even when there were no bits to copy or no memory for them, since the nodes queued
    // behind the copy wait for it.
    dest->m_ready = 1;
    dest->MarkChanged();
}

// ---------------------------------------------------------------------------
// Running the queues

void CIGrTexture2dData::RunModifications(bool unlimited) {
    // Works through this texture's queue from the head. A blit or copy runs only when it heads the
    // queues of both its textures, which keeps the order across them. The queue may be left partly
    // done when the budget is spent or the other texture cannot get ready.
    if (!m_modHead)
        return;
    if (!ReadyFor(this, m_modHead))
        return;
    if (!unlimited && !UnderLimit())
        return;
    // Freeing a node drops its reference on the source, which may be this texture, so the object
    // is held until the loop is done.
    AddRef();
    while (CIGrTextureMod* node = m_modHead) {
        if (!unlimited && !UnderLimit())
            break;
        CIGrTexture2dData* other =
            node->m_linkTarget.data != this ? node->m_linkTarget.data : node->m_linkSource.data;
        if (other && (other->m_modHead != node || !ReadyFor(other, node))) {
            // In the frame step a blocked node just waits, and IGrTextureModProcessFrame sets its
            // texture aside.
            if (!unlimited)
                break;
            // Somebody needs this texture now: finish the other texture's
            // load, or the work queued on it before this node.
            bool progressed = other->CompletePendingLoad();
            if (!progressed && other->m_modHead != node) {
                // A changed head is the sign of progress. Running the other queue may also reach
                // and free the shared node: with an adjustment of B queued before a blit from B to
                // A, B's run does both. The loop therefore fetches the head afresh instead of
                // using node again.
                CIGrTextureMod* before = other->m_modHead;
                other->RunModifications(true);
                progressed = other->m_modHead != before;
            }
            if (progressed)
                continue;
            break;
        }
        if (!ReadyFor(this, node))
            break;
        // Freeing the node may drop the last reference on the other texture, whose queue is still
        // run below.
        if (other)
            other->AddRef();
        if (node->m_linkTarget.data->m_modHead != node)
            AssertFail("m_linkTarget.data->m_modHead == this", __FILE__, __LINE__);
        if (node->m_linkSource.data && node->m_linkSource.data->m_modHead != node)
            AssertFail("!m_linkSource.data || (m_linkSource.data->m_modHead == this)", __FILE__, __LINE__);
        IGrTextureModApply(node);
        IGrTextureModFree(node);
        if (other) {
            // The shared node may have been what held up the other queue, so its next entries get
            // their chance now, under the same budget rule.
            other->RunModifications(unlimited);
            other->Release();
        }
    }
    if (!m_modHead)
        m_modLink.Unlink();
    Release();
}

// Gives each listed texture a turn until the budget is spent. The side list uses the same link
// member as modList, so a texture must leave one before it joins the other.
void IGrTextureModProcessFrame() {
    GrTextureModule& module = IGrTextureModule();
    TList<CIGrTexture2dData> side(LINK_OFFSET(CIGrTexture2dData, m_modLink));
    while (CIGrTexture2dData* data = module.modList.Head()) {
        if (!UnderLimit())
            break;
        data->AddRef();
        data->RunModifications(false);
        // Still at the head means the queue did not empty. Without setting the texture aside the
        // loop would pick it again and never get further.
        if (module.modList.Head() == data) {
            // Blocked: the next texture gets its turn.
            module.modList.Unlink(data);
            side.LinkTail(data);
        }
        data->Release();
    }
    // Textures set aside return to the front in reverse: with A and then B aside and C not
    // reached, the list becomes B, A, C.
    while (CIGrTexture2dData* data = side.Head()) {
        side.Unlink(data);
        module.modList.LinkHead(data);
    }
}

// ---------------------------------------------------------------------------
// Public functions

void GrTextureSetModifyLimit(bool on) {
    // Switching the limit off raises it to the largest unsigned value; the count of the current
    // frame is kept.
    IGrTextureModule().modLimit = on ? GR_TEXTURE_MODIFY_LIMIT : 0xFFFFFFFFu;
}

void GrTextureAdjustColors(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                           float luminance) {
    CIGrTexture* ptr;
    CIGrTexture2dData* target = Target(texture, &ptr);
    if (!target)
        return;
    CIGrTextureMod* node = IGrTextureModCreate(GR_TEXMOD_ADJUST, target, nullptr);
    node->m_args.adjust = {brightness, contrast, hue, saturation, luminance};
    // IsReady also requires an empty queue, so running at once cannot overtake a modification
    // queued earlier.
    Submit(node, target->IsReady() && UnderLimit());
}

void GrTextureBltTexture(HGrTexture dest, const Coord2u& destPos, HGrTexture source, const Rect2u& sourceRect,
                         unsigned levelOffset, unsigned bltFlags) {
    CIGrTexture* sourcePtr = IGrTextureFromHandle(source);
    if (!sourcePtr)
        return;
    if (IGrTextureGetType(sourcePtr) != DDI_TEXTURE_2D) {
        AssertFail("IGrTextureGetType(sourcePtr) == DDI_TEXTURE_2D", __FILE__, __LINE__);
        return;
    }
    CIGrTexture* destPtr;
    CIGrTexture2dData* target = Target(dest, &destPtr);
    if (!target)
        return;
    // Read only after Target, which may replace the data behind dest. If both handles lead to the
    // same texture object, an earlier read would give the old shared data and slip past the
    // comparison below. Two objects sharing data are fine, as dest has its own copy by now.
    CIGrTexture2dData* from = static_cast<CIGrTexture2dData*>(sourcePtr->m_data);
    if (from->IsRenderTarget()) {
        AssertFail("!source || !source->IsRenderTarget()", __FILE__, __LINE__);
        return;
    }
    // A texture never blits into itself: the levels would overlap.
    if (target == from) {
        AssertFail("target != source", __FILE__, __LINE__);
        return;
    }
    CIGrTextureMod* node = IGrTextureModCreate(GR_TEXMOD_BLT, target, from);
    node->m_args.blt.destPos = destPos;
    node->m_args.blt.sourceRect = sourceRect;
    node->m_args.blt.levelOffset = levelOffset;
    node->m_args.blt.bltFlags = bltFlags;
    Submit(node, target->IsReady() && from->IsReady() && UnderLimit());
}

void GrTextureBlt(HGrTexture dest, const Coord2u& destPos, HGrTexture source, unsigned bltFlags) {
    // The oversized rectangle is cut to the source's real size when the blit runs, so it also
    // works while the source is still loading and its size is unknown.
    GrTextureBltTexture(dest, destPos, source, Rect2u{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, bltFlags);
}

void GrTextureRemoveLevel(HGrTexture texture, bool markChanged) {
    CIGrTexture* ptr;
    CIGrTexture2dData* target = Target(texture, &ptr);
    if (!target)
        return;
    CIGrTextureMod* node = IGrTextureModCreate(GR_TEXMOD_REMOVE_LEVEL, target, nullptr);
    node->m_args.markChanged = markChanged ? 1 : 0;
    // No budget test, as removing a level does not add to modCount.
    Submit(node, target->IsReady());
}

void GrTextureUnpack(HGrTexture texture, unsigned key) {
    CIGrTexture* ptr;
    CIGrTexture2dData* target = Target(texture, &ptr);
    if (!target)
        return;
    CIGrTextureMod* node = IGrTextureModCreate(GR_TEXMOD_UNPACK, target, nullptr);
    // Any nonzero key is stored as 1, so ImgUnpack receives just 0 or 1.
    node->m_args.unpackKey = key ? 1 : 0;
    Submit(node, target->IsReady() && UnderLimit());
}
