// The guild window's category lists and categories: layout and parts.
#include "qv/ui/game/guild/guildcategory.h"

#include <algorithm>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Builds, measures and stacks the parts of a collapsible category, and creates the view that holds
// the categories. Measuring and layout walk this same array and take heights from the same helper,
// so the height reported for a category agrees with the room its parts fill. No state is kept
// here: whether a part counts is read from the frames each time, which is why opening, closing or
// changing the note ends in a relayout.
const unsigned s_guildCategoryOrder[] = {GUILD_CATEGORY_CHILD_HEADER, GUILD_CATEGORY_CHILD_NOTE,
                                         GUILD_CATEGORY_CHILD_EDITOR, GUILD_CATEGORY_CHILD_LIST};

constexpr float GUILD_CATEGORY_GAP = 2.0f;
constexpr float GUILD_CATEGORY_HEADER_HEIGHT = 22.0f;
constexpr float GUILD_CATEGORY_NOTE_HEIGHT = 18.0f;

// A part's height: the header and a note take at least a line.
float GuildCategoryPartHeight(unsigned child, unsigned code, float width) {
    const FrameSizeF limits = {width, 0.0f};
    float h = FrameCalcDims(child, &limits).h;
    if (code == GUILD_CATEGORY_CHILD_HEADER && h < GUILD_CATEGORY_HEADER_HEIGHT)
        h = GUILD_CATEGORY_HEADER_HEIGHT;
    // The minimums cover just the header and the note: a note measured at 15 becomes 18, while an
    // editor or a list keeps its measured height, even 0.
    if (code == GUILD_CATEGORY_CHILD_NOTE && h < GUILD_CATEGORY_NOTE_HEIGHT)
        h = GUILD_CATEGORY_NOTE_HEIGHT;
    return h;
}

}  // namespace

// Answers whether A belongs after B, not a three-way result: values 3 and 1 give 1, while 1 and 3,
// or two equal values, give 0.
int GuildCategorySortByUserValue(unsigned itemA, unsigned itemB) {
    return FrameGetUserData(itemA) > FrameGetUserData(itemB);
}

unsigned GuildCategoryListCreate(unsigned parent) {
    CtlViewCreate list = {0, CtlFrameListSelectableProc, nullptr};
    const unsigned view = FrameCreate(parent, GUILD_CATEGORY_VIEW_STYLES | FRAME_STYLE_FILL_PARENT,
                                      GUILD_CATEGORY_LIST_CHILD_VIEW, UiCtlViewProc, &list, nullptr);
    if (!view)
        return 0;
    FramePushClass(view, UiCtlPanelProc, 0);
    CtlFrameListSetSortFunc(view, GuildCategorySortByUserValue);
    return view;
}

void GuildEntryMeasure(unsigned frameId, const FrameSizeQuery* query, float height) {
    if (!query || !query->result)
        return;
    // The form decides the height alone; the width is the available one even when the form has its
    // own.
    const FrameSizeI def = FrameGetDefSize(frameId);
    *query->result = {query->availWidth, def.h > 0 ? (float)def.h : height};
}

void GuildCategoryMeasure(unsigned frameId, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    FrameSizeF result = {query->availWidth, 0.0f};
    for (unsigned code : s_guildCategoryOrder) {
        const unsigned child = FrameGetChild(frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        // The gap follows each shown part, the last included: a 22 high header and a 100 high list
        // give 22 + 2 + 100 + 2 = 126.
        result.h += GuildCategoryPartHeight(child, code, query->availWidth) + GUILD_CATEGORY_GAP;
    }
    *query->result = result;
}

void GuildCategoryLayout(unsigned frameId, const FrameClientChangedRecord* record) {
    if (!record)
        return;
    const float width = record->clientWidth;
    // Positions count from the bottom edge, so stacking starts at the full height and goes down:
    // with 126, a 22 high header lands at 104 and a 100 high list at 2.
    float top = record->clientHeight;
    for (unsigned code : s_guildCategoryOrder) {
        const unsigned child = FrameGetChild(frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        const float h = GuildCategoryPartHeight(child, code, width);
        top -= h;
        const FramePointF pos = {0.0f, top};
        const FrameSizeF size = {width, std::max(0.0f, h)};
        FrameSetPlacementEx(child, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        top -= GUILD_CATEGORY_GAP;
    }
}

void GuildCategoryCreateParts(unsigned frameId, int (*sort)(unsigned, unsigned), bool collapsed) {
    // The collapsed flag reaches just the header here; hiding the parts below it is left to
    // GuildCategoryShowParts.
    if (unsigned header =
            FrameCreate(frameId, GUILD_CATEGORY_STYLES, GUILD_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc, nullptr,
                        nullptr))
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, collapsed ? 0 : 1, 0);
    if (unsigned list = FrameCreate(frameId, GUILD_CATEGORY_STYLES, GUILD_CATEGORY_CHILD_LIST,
                                    CtlFrameListSelectableProc, nullptr, nullptr)) {
        FrameSetMouseFlags(list, 0, ~0u);
        CtlFrameListSetSortFunc(list, sort);
    }
    FrameSetMouseFlags(frameId, 0, ~0u);
}

void GuildCategoryShowParts(unsigned frameId, bool open) {
    // The header is left out so that it stays on screen to open the category again.
    for (unsigned code : {(unsigned)GUILD_CATEGORY_CHILD_EDITOR, (unsigned)GUILD_CATEGORY_CHILD_LIST,
                          (unsigned)GUILD_CATEGORY_CHILD_NOTE})
        if (unsigned child = FrameGetChild(frameId, code))
            FrameShow(child, open);
    FrameInvalidate(frameId);
    FrameRelayout(frameId);
}

void GuildCategorySetNote(unsigned frameId, unsigned textId) {
    unsigned note = FrameGetChild(frameId, GUILD_CATEGORY_CHILD_NOTE);
    // Text id 0 means no note; the relayout closes up the room the note took.
    if (!textId) {
        if (note)
            FrameDestroy(note);
        FrameRelayout(frameId);
        return;
    }
    if (!note) {
        note = FrameCreate(frameId, GUILD_CATEGORY_STYLES, GUILD_CATEGORY_CHILD_NOTE, CtlTextMlProc, nullptr, nullptr);
        if (!note)
            return;
        FrameSendMessage(note, CTL_TEXTML_MSG_TEXT_FLAGS, GUILD_CATEGORY_NOTE_FLAGS, 0);
        const unsigned header = FrameGetChild(frameId, GUILD_CATEGORY_CHILD_HEADER);
        // A note created while the category is collapsed must start hidden, so the header is asked
        // for its state; without a header the note counts as open. An existing note skips this and
        // keeps its visibility.
        int open = 1;
        if (header)
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_IS_OPEN, 0, reinterpret_cast<uintptr_t>(&open));
        FrameShow(note, open != 0);
    }
    CtlTextMlSetCodedText(note, TextEncodeId(textId));
    FrameRelayout(frameId);
}
