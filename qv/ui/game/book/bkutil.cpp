// Book window: the page information of the open book's window pages
// (page 0 the table of contents, pages 1..n the book's page definitions).
#include "qv/ui/game/book/bkcontext.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"

namespace {

const ConstItemBook* OpenDef() {
    const BookContext* context = BookContextGet();
    if (!context || context->book >= ITEM_BOOKS)
        return nullptr;
    return ConstItemGetBook(context->book);
}

}  // namespace

unsigned BookGetPageCountConst() {
    const ConstItemBook* def = OpenDef();
    return def && def->end > def->first ? (unsigned)(def->end - def->first) : 0;
}

// The table holds one word per page: the value of the loose page item that
// fills it.  The page keeps its place in the run as its number; pictures
// and the removable flag are not carried by the table.
bool BookGetPageDef(unsigned pageIndexConst, ItemPageDef* out) {
    *out = {0xFFFFFFFFu, 0, 0, 0};
    const ConstItemBook* def = OpenDef();
    if (!def || !(def->first + pageIndexConst < def->end)) {
        AssertFail("pageIndexConst + bookDef.pageStart < bookDef.pageTerm", __FILE__, __LINE__);
        return false;
    }
    *out = {def->first[pageIndexConst], pageIndexConst, 0, 0};
    return true;
}

void BookGetPageInfo(unsigned page, BookPageInfo* info) {
    *info = {};
    info->page = page;
    const BookContext* context = BookContextGet();
    if (!context)
        return;
    if (page == PAGE_INDEX_TOC) {
        info->present = context->bookDef.pageCount;
        return;
    }
    info->hasDef = BookGetPageDef(page - 1, &info->def);
    if (!info->hasDef)
        return;
    info->looseItem = info->def.looseKind == 0xFFFFFFFFu ? 0 : ItemCliGetNextItem(info->def.looseKind, 0);
    info->present = page - 1 < 32 ? (context->bookDef.pageMask >> (page - 1)) & 1 : 0;
    if (context->itemId)
        ItemCliGetModifierRow(context->itemId, page - 1, info->texts);
}

const wchar_t* BookGetPageTitle(const BookPageInfo* info) {
    if (info->page == PAGE_INDEX_TOC)
        return TextEncodeId(BOOK_TEXT_TOC_TITLE);
    if (!info->present && info->texts[1] && info->texts[1][0])
        return info->texts[1];
    return info->texts[0];
}

unsigned BookGetLooseItem(unsigned page) {
    if (page == PAGE_INDEX_TOC)
        return 0;
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    return info.looseItem;
}

const wchar_t* BookGetItemName() {
    const BookContext* context = BookContextGet();
    return context && context->itemId ? ItemCliGetItemName(context->itemId) : nullptr;
}

int BookFindPageOfItem(unsigned itemId) {
    unsigned value = 0;
    if (!ItemCliGetKindIdIfKnown(itemId, &value))
        return -1;
    const unsigned count = BookGetPageCountConst();
    for (unsigned i = 0; i < count; ++i) {
        ItemPageDef def;
        if (BookGetPageDef(i, &def) && def.looseKind == value)
            return (int)def.page + 1;
    }
    return -1;
}

void BookSmoothStep(float* x, float* v, float target, float smoothTime, float dt, bool snap) {
    if (*x == target || !(smoothTime > 0))
        return;
    const float w = 2.0f / smoothTime;
    const float k = w * dt;
    const float e = 1.0f / (1.0f + k + 0.5f * k * k + 0.16666667f * k * k * k);
    const float d = *x - target;
    const float g = dt * (*v + w * d);
    *x = target + e * (d + g);
    *v = e * (*v - w * g);
    if (snap && fabsf(*x - target) < 1.0f)
        *x = target;
}
