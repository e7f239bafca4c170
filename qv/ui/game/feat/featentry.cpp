// One entry of a feat list: a medal for the ranks 0-2 (else the rank as a
// number), the value and the name, a translucent band on even ranks, and
// the detail tip when the record offers one.  Everything is read from the
// record while the entry is created.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/game/feat/featboard.h"

namespace {

enum : unsigned {
    ENTRY_RANK_STYLE = 0x84300,
    ENTRY_TEXT_COLOR = 0xFFF0F0F0u,
    ENTRY_TEXT_RANK = 27505,
    ENTRY_TEXT_VALUE = 4,
    // Ranks below this have a medal child, the others a rank text. EntryCreate and EntryLayout
    // both test it and must agree, or the layout places a child that was not created.
    ENTRY_MEDALS = 3,
    ENTRY_MEDAL_COLUMN = 40,
    ENTRY_COLUMN_GAP = 4,
    ENTRY_RANK_WIDTH = 40,
    ENTRY_VALUE_WIDTH = 90,
    ENTRY_TIP_BYTES = sizeof(FeatDetailParam),
};

// One list for the whole class, made when the class is registered and closed when it is released.
HFrameImageList s_iconImageList;

// What the entry keeps after creation; the value, name and tip live in the child frames and the
// tip data. It is allocated in EntryCreate, held in the frame's parameter slot and deleted on
// FRAME_MSG_DESTROY.
struct FeatEntry {
    unsigned frameId;
    unsigned rank;
};

FeatEntry* EntryGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<FeatEntry*>(*hdr->param) : nullptr;
}

// Rank 0 gets style 8, ranks 1 and 2 style 7, the rest style 0. The rank, value and name texts all
// take their style from here.
int EntryTextStyleOf(unsigned rank) {
    return rank == 0 ? 8 : rank <= 2 ? 7 : 0;
}

unsigned EntryCreateText(unsigned id, unsigned child, unsigned style, const wchar_t* coded, unsigned rank) {
    const unsigned text = FrameCreate(id, style, child, CtlTextProc, const_cast<wchar_t*>(coded), nullptr);
    if (text) {
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, ENTRY_TEXT_COLOR, 0);
        FrameSetTextStyle(text, EntryTextStyleOf(rank));
    }
    return text;
}

// Allocates the state first and creates children only if that worked, so a failed allocation
// leaves an empty entry; the later handlers test for the missing state.
void EntryCreate(const FrameMsgHdr* hdr, const MsnFeatEntry* record) {
    if (!record) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    FeatEntry* e = new (std::nothrow) FeatEntry{hdr->frameId, record->index};
    if (!e)
        return;
    *hdr->param = e;
    const unsigned id = hdr->frameId;
    const unsigned rank = record->index;
    // An entry has either the medal or the rank text, not both. The text counts from 1, so the
    // first one without a medal, rank 3, reads 4.
    if (rank < ENTRY_MEDALS) {
        CtlImageListImage image = {s_iconImageList, (intptr_t)rank};
        FrameCreate(id, 0, FEAT_ENTRY_CHILD_MEDAL, CtlImageListProc, &image, L"Medal");
    } else {
        EntryCreateText(id, FEAT_ENTRY_CHILD_RANK, ENTRY_RANK_STYLE,
                   TextEncodeIdArgs(ENTRY_TEXT_RANK, (unsigned)TEXT_PARAM_NUM1, rank + 1, 0u), rank);
    }
    EntryCreateText(id, FEAT_ENTRY_CHILD_VALUE, 0,
               TextEncodeIdArgs(ENTRY_TEXT_VALUE, (unsigned)TEXT_PARAM_NUM1, record->value2, 0u), rank);
    // The name comes from the server: one that is not a well-formed coded
    // string is left empty (logged) rather than reaching the decoder's
    // assertions.
    const bool named = record->title && record->title[0] && TextValidateCoded(record->title);
    // Null, empty and malformed names all end up here. The child is still created, without text,
    // so the entry keeps its value and medal.
    if (!named)
        LogMsg(LOG_SEVERITY_WARNING, "FeatEntry: rank %u has no valid name", rank);
    EntryCreateText(id, FEAT_ENTRY_CHILD_NAME, 0, named ? record->title : nullptr, rank);
    // The tip carries three words, not the record: FeatDetailProc uses them to look the record up
    // again when it opens. Their order must follow FeatDetailParam.
    if (record->value1) {
        const FeatDetailParam tip = {record->a, record->b, rank};
        FrameSetTip(id, 0, FeatDetailProc, &tip, ENTRY_TIP_BYTES);
    }
}

// Draws when layer 0 is asked for and the rank is even, so ranks 0, 2 and 4 have a band and 1, 3
// and 5 have none.
void EntryContent(const FrameMsgHdr* hdr, const FeatEntry* e, const FrameContentRecord* record) {
    if (!(record->layerMask & 0x1) || (e->rank & 1))
        return;
    const uint32_t color = FEAT_BAND_COLOR;
    if (HGrMaterial band = GrMaterialCreateSolidEx(&color, 992, 0)) {
        const FramePointF size = {1, 1}, pos = {0, 0};
        FrameSetContentModel(hdr->frameId, &record->frameRect, band, &size, &pos, 0, nullptr);
        // This function's handle to the material is closed once the content model has been set;
        // without it each redraw would leave a handle open.
        HandleClose(band);
    }
}

void EntryPlace(unsigned id, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(id, child)) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

float EntryMedalSize(unsigned rank) {
    return rank == 0 ? 32.0f : 24.0f;
}

// Columns run left to right: medal or rank, value, name. The value starts at 44 and the name at 44
// + 90 + 4 = 138 in either case; the size query adds the same 138 to the name's width.
void EntryLayout(const FeatEntry* e, float width, float height) {
    const unsigned id = e->frameId;
    float x = 0;
    if (e->rank < ENTRY_MEDALS) {
        const float m = EntryMedalSize(e->rank);
        // Centred in the 40 wide column: a medal of 32 sits at x = 4, one of 24 at x = 8.
        EntryPlace(id, FEAT_ENTRY_CHILD_MEDAL, (ENTRY_MEDAL_COLUMN - m) / 2, (height - m) / 2, m, m);
        // Medals of 32 and 24 give 36 and 28, so 44 wins and the values line up with those of
        // entries showing a rank text.
        x = m + 4 > 44 ? m + 4 : 44;
    } else {
        EntryPlace(id, FEAT_ENTRY_CHILD_RANK, 0, 0, ENTRY_RANK_WIDTH, height);
        x = ENTRY_RANK_WIDTH + ENTRY_COLUMN_GAP;
    }
    EntryPlace(id, FEAT_ENTRY_CHILD_VALUE, x, 0, ENTRY_VALUE_WIDTH, height);
    x += ENTRY_VALUE_WIDTH + ENTRY_COLUMN_GAP;
    // The name takes what is left of the width; EntryPlace turns a negative remainder into 0.
    EntryPlace(id, FEAT_ENTRY_CHILD_NAME, x, 0, width - x, height);
}

// Chooses the tip's side from where the entry's centre falls in the viewport: right of the middle
// uses the pair 4, 2, otherwise 2, 4. In a viewport 1000 wide, a centre at 700 takes the first and
// one at exactly 500 the second.
void EntryPlaceTip(unsigned id) {
    const FrameRectF rect = FrameGetRect(id);
    // Half the width and height, without the rectangle's origin: a point inside the entry, which
    // FrameMapPoint then converts.
    const FramePointF centre = {(rect.x1 - rect.x0) / 2, (rect.y1 - rect.y0) / 2};
    FramePointF screen = {0, 0};
    FrameMapPoint(&screen, id, &centre, 0);
    FrameSizeF viewport = {0, 0};
    FrameGetViewport(id, nullptr, &viewport, nullptr, nullptr);
    if (screen.x > viewport.w / 2)
        FrameSetTipPlacement(id, 4, 2, 0, 0);
    else
        FrameSetTipPlacement(id, 2, 4, 0, 0);
}

}  // namespace

int FeatEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        // A list that already exists is kept, so its handle is not lost by overwriting.
        if (s_iconImageList) {
            AssertFail("!s_iconImageList", __FILE__, __LINE__);
            return 0;
        }
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(FEAT_ART_ICONS, path);
        s_iconImageList = FrameImageListCreate(0, 7, 0, Coord2u{32, 32}, Coord2u{128, 32}, path, ENTRY_MEDALS);
        return 0;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_iconImageList)
            HandleClose(s_iconImageList);
        s_iconImageList = nullptr;
        return 0;
    default:
        break;
    }
    // From here on the parameter slot exists, so creation and destruction can write through it
    // unchecked.
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    FeatEntry* e = EntryGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        EntryCreate(hdr, param1 ? *reinterpret_cast<const MsnFeatEntry* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless, which covers an entry whose creation failed.
        delete e;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (e && param1)
            EntryContent(hdr, e, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = {20, 4, 20, 4};
            return 1;
        }
        break;
    case FRAME_MSG_PLACED:
        // Done at each placement, since a moved entry may have crossed the middle of the viewport.
        EntryPlaceTip(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (e)
                EntryLayout(e, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        float name = 0, nameH = 0;
        if (unsigned frame = FrameGetChild(hdr->frameId, FEAT_ENTRY_CHILD_NAME)) {
            const FrameSizeF limits = {0, 0};
            const FrameSizeF size = FrameCalcDims(frame, &limits);
            name = size.w;
            nameH = size.h;
        }
        // A style's text height is the minimum, so an entry with an empty name keeps a normal row.
        const float minH = FrameTextStyleGetHeight(9);
        q->result->w = 44 + 94 + name;
        q->result->h = nameH > minH ? nameH : minH;
        // The first entry's medal is 32 high: a name of 18 and a minimum of 22 give 22 for other
        // entries but 32 here.
        if (e && e->rank == 0 && q->result->h < 32)
            q->result->h = 32;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
