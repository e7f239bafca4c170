// The tool tip of a feat entry: a large medal, the current mission's name,
// the category and rank line, and the members' names in rows with bullets
// between them.  The record is looked up again when the tip opens; a
// record that has gone shows nothing.  At most eight members are laid out
// (the mission client keeps no more).
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/game/feat/featboard.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    DETAIL_TEXT_STYLE = 0x80300,
    DETAIL_TEXT_NAME = 8,
    DETAIL_TEXT_LINE = 34034,
    DETAIL_TEXT_RANK = 27505,
    // Ranks 0 to 2 get images 0 to 2 and later ranks share image 3, so rank 7 shows the same medal
    // as rank 3.
    DETAIL_MEDALS = 4,
    DETAIL_MEDAL_W = 64,
    DETAIL_MEDAL_H = 96,
    DETAIL_BULLET = 7,
    DETAIL_MIN_WIDTH = 224,
    // The medal's 64 plus a gap of 4. DetailLayout and the size query both start the text at
    // DETAIL_MEDAL_W + 4 = 68, so the three must change together or the text column no longer gets
    // the width that was asked for.
    DETAIL_EXTRA_WIDTH = 68,
};

// Shared by the tips of this class: made on FRAME_MSG_CLASS_REGISTERED, closed and nulled on
// FRAME_MSG_CLASS_RELEASED.
HFrameImageList s_medalImageList;

// Names CtlTextProc as its base class and answers the insets message itself, so a name keeps its
// own margins while other messages go to FrameDefProc.
int FeatDetailNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextProc, 0x80000);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CLIENT_INSETS && hdr->frameId)
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = {2, 4, 2, 4};
            return 1;
        }
    return FrameDefProc(hdr, param1, param2);
}

// The same scheme over UiCtlBulletProc, with zero insets: the whole 7 x 7 square that
// DetailLayoutNames places is left to the bullet.
int FeatDetailBulletProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlBulletProc);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CLIENT_INSETS && hdr->frameId)
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = {0, 0, 0, 0};
            return 1;
        }
    return FrameDefProc(hdr, param1, param2);
}

unsigned DetailCreateText(unsigned id, unsigned child, FRAMEPROC proc, const wchar_t* coded, int style) {
    const unsigned text = FrameCreate(id, DETAIL_TEXT_STYLE, child, proc, const_cast<wchar_t*>(coded), nullptr);
    if (text)
        FrameSetTextStyle(text, style);
    return text;
}

// Creates the children once, from the record as it is now. If the record is gone no child exists;
// the measuring code counts missing children as 0 x 0, so the size query still answers at least
// 292 x 96.
void DetailCreate(const FrameMsgHdr* hdr, const FeatDetailParam* param) {
    if (!param) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const MsnFeatEntry* record = MissionCliGetFeatRecord(param->board, param->category, param->index);
    if (!record)
        return;
    const unsigned id = hdr->frameId;
    const unsigned names = FeatDetailShownNames(record->nameCount);
    for (unsigned i = 1; i <= names; ++i) {
        // A missing name becomes an empty string instead of being skipped, because
        // DetailLayoutNames stops at the first absent child and would drop the names after it.
        const wchar_t* name = record->names[i - 1] ? record->names[i - 1] : L"";
        DetailCreateText(id, FEAT_DETAIL_FIRST_NAME + i - 1, FeatDetailNameProc,
                   TextEncodeIdArgs(DETAIL_TEXT_NAME, (unsigned)TEXT_PARAM_STR1, name, 0u), 0);
        // One bullet fewer than names: the bullet made in pass i stands between name i and name i
        // + 1, so three names get two bullets.
        if (i < names)
            if (unsigned bullet = FrameCreate(id, 0, FEAT_DETAIL_FIRST_BULLET + i - 1, FeatDetailBulletProc,
                                              nullptr, nullptr))
                FrameSendMessage(bullet, UI_CTL_BULLET_MSG_SET_STATE, 1, 0);
    }
    // The record's own index sets the medal and the printed rank, not the index the tip was opened
    // with. It counts from 0, hence the rank + 1 below.
    const unsigned rank = record->index;
    CtlImageListImage image = {s_medalImageList, (intptr_t)(rank < DETAIL_MEDALS - 1 ? rank : DETAIL_MEDALS - 1)};
    FrameCreate(id, 0, FEAT_DETAIL_CHILD_MEDAL, CtlImageListProc, &image, L"Medal");
    // The mission id is checked before it indexes the mission constants; an id out of range gives
    // text id 0.
    const unsigned mission = MissionCliGetMissionId();
    DetailCreateText(id, FEAT_DETAIL_CHILD_MISSION, CtlTextProc,
               TextEncodeId(mission < MISSIONS ? ConstMissionGet(mission)->nameTextId : 0), 8);
    // Both parts are encoded into local buffers that must outlive the TextEncodeIdArgs call below,
    // which receives pointers into them.
    TextWordArray category, rankText;
    TextEncodeIdToBuffer(&category, FeatCategoryLabel(param->category));
    TextEncodeIdArgsToBuffer(&rankText, DETAIL_TEXT_RANK, (unsigned)TEXT_PARAM_NUM1, rank + 1, 0u);
    DetailCreateText(id, FEAT_DETAIL_CHILD_CATEGORY, CtlTextProc,
               TextEncodeIdArgs(DETAIL_TEXT_LINE, (unsigned)TEXT_PARAM_CODED1, category.Ptr(),
                                (unsigned)TEXT_PARAM_CODED1 + 1, rankText.Ptr(), (unsigned)TEXT_PARAM_NUM1,
                                record->value2, 0u),
               7);
}

// A missing child measures 0 x 0, so callers can add up heights without testing for it.
FrameSizeF DetailMeasure(unsigned id, unsigned child, float width) {
    const unsigned frame = FrameGetChild(id, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

// Coordinates grow upwards: y is the child's lower edge. Negative sizes, possible in a narrow tip,
// become 0.
void DetailPlace(unsigned id, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(id, child)) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

// Lays the names out in rows from the top `top` between left and right;
// answers the bottom of the last row.
float DetailLayoutNames(unsigned id, float left, float right, float top, bool place) {
    float x = left, rowTop = top, rowHeight = 0;
    for (unsigned i = 0; i < FEAT_DETAIL_NAMES; ++i) {
        const unsigned child = FEAT_DETAIL_FIRST_NAME + i;
        if (!FrameGetChild(id, child))
            break;
        const FrameSizeF name = DetailMeasure(id, child, 0);
        const unsigned bullet = i ? FrameGetChild(id, FEAT_DETAIL_FIRST_BULLET + i - 1) : 0;
        // A name after the first in its row starts 11 further on: a gap of 2, the bullet's 7 and
        // another 2.
        float start = x == left ? x : x + 2 + DETAIL_BULLET + 2;
        // The 9 keeps room for a bullet and its gap after the name. With left 68, right 292 and
        // widths 80, 70 and 60, the second name starts at 159 and ends at 229; the third would
        // start at 240, and 240 + 60 + 9 = 309 exceeds 292, so it opens a new row at 68.
        if (x != left && start + name.w + 9 > right) {
            rowTop -= rowHeight;
            rowHeight = 0;
            start = left;
            // The bullet that would have led to this name is hidden, as a row does not begin with
            // one.
            if (bullet && place)
                FrameShow(bullet, 0);
        } else if (bullet && place) {
            // Shown again explicitly, since an earlier layout at another width may have hidden it.
            FrameShow(bullet, 1);
            DetailPlace(id, FEAT_DETAIL_FIRST_BULLET + i - 1, x + 2, rowTop - name.h / 2 - DETAIL_BULLET / 2.0f,
                  DETAIL_BULLET, DETAIL_BULLET);
        }
        if (place)
            DetailPlace(id, child, start, rowTop - name.h, name.w, name.h);
        x = start + name.w;
        // The tallest name sets the row's height, and so where the next row starts.
        if (name.h > rowHeight)
            rowHeight = name.h;
    }
    return rowTop - rowHeight;
}

// Works down from the top edge by subtracting heights. The steps (mission, 2, line, one font
// height, names) must add up to what the size query reports.
void DetailLayout(unsigned id, float width, float height) {
    DetailPlace(id, FEAT_DETAIL_CHILD_MEDAL, 0, height - DETAIL_MEDAL_H, DETAIL_MEDAL_W, DETAIL_MEDAL_H);
    const float left = DETAIL_MEDAL_W + 4;
    const float w = width - left;
    float top = height;
    const FrameSizeF mission = DetailMeasure(id, FEAT_DETAIL_CHILD_MISSION, w);
    top -= mission.h;
    DetailPlace(id, FEAT_DETAIL_CHILD_MISSION, left, top, w, mission.h);
    const FrameSizeF line = DetailMeasure(id, FEAT_DETAIL_CHILD_CATEGORY, w);
    top -= 2 + line.h;
    DetailPlace(id, FEAT_DETAIL_CHILD_CATEGORY, left, top, w, line.h);
    top -= FrameGetFontHeight(id);
    DetailLayoutNames(id, left, width, top, true);
}

}  // namespace

// The limit also protects the child ids: names use 3 to 10, and a ninth would take 11, the first
// bullet's id. So 12 members give 8 names, and 3 give 3.
unsigned FeatDetailShownNames(unsigned memberCount) {
    return memberCount < FEAT_DETAIL_NAMES ? memberCount : (unsigned)FEAT_DETAIL_NAMES;
}

int FeatDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED: {
        // An existing list is kept and the registration stops here; overwriting the handle would
        // leave the old list unclosed.
        if (s_medalImageList) {
            AssertFail("!s_medalImageList", __FILE__, __LINE__);
            return 0;
        }
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(FEAT_ART_MEDALS, path);
        s_medalImageList = FrameImageListCreate(0, 7, 0, Coord2u{DETAIL_MEDAL_W, DETAIL_MEDAL_H}, Coord2u{256, 128},
                                                path, DETAIL_MEDALS);
        return 0;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_medalImageList)
            HandleClose(s_medalImageList);
        s_medalImageList = nullptr;
        return 0;
    default:
        break;
    }
    // The class messages above are handled without a frame; everything below needs one.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points to a pointer to the parameters, so it is tested before being read through;
        // DetailCreate handles the null.
        DetailCreate(hdr, param1 ? *reinterpret_cast<const FeatDetailParam* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            DetailLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        const unsigned id = hdr->frameId;
        const FrameSizeF mission = DetailMeasure(id, FEAT_DETAIL_CHILD_MISSION, 0);
        const FrameSizeF line = DetailMeasure(id, FEAT_DETAIL_CHILD_CATEGORY, 0);
        float w = DETAIL_MIN_WIDTH;
        if (mission.w > w)
            w = mission.w;
        if (line.w > w)
            w = line.w;
        q->result->w = w + DETAIL_EXTRA_WIDTH;
        const float top = mission.h + 2 + line.h + FrameGetFontHeight(id);
        const float bottom = DetailLayoutNames(id, DETAIL_MEDAL_W + 4, q->result->w, -top, false);
        const float h = -bottom;
        q->result->h = h > DETAIL_MEDAL_H ? h : (float)DETAIL_MEDAL_H;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
