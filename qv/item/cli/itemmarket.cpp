// Merchant pages and item files.
//
// Merchant offers arrive in two steps: rows (message 347) gather in a
// pending list, then a page message (348) makes them the rows of one of six
// pages and tells the interface (0x100000F3 {page}).  A row's time is the
// moment of the offer, seconds since 2001 (the server sends its age).
//
// The file table makes sure the archive files an item needs are downloaded:
// a request holding a file not asked for before asks for all of the
// request's files; once completion notices are on (ItemCliEnableFileNotify),
// such an item waits for the download manager's completion and then hears
// 0x10000105 {item}.  A request whose files were all asked for before goes
// nowhere; its item waits only while a completion is still pending.
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "qv/composite/composite.h"
#include "qv/download/dnapi.h"
#include "qv/item/cli/itemcliint.h"

namespace ItemClient {

// ---- merchant pages ------------------------------------------------------------------

void MarketAddRow(ItemClientContext* context, uint32_t item, uint32_t value, uint32_t value2, uint32_t age) {
    context->marketPending.push_back(OfferRow{item, value, value2, (uint32_t)(TimeGetSeconds() - age)});
}

void MarketSetPage(ItemClientContext* context, unsigned page, uint32_t pageValue) {
    if (page >= ITEM_MARKET_PAGES)
        return;
    MarketPage*& rec = context->marketPage[page];
    if (!rec)
        rec = new MarketPage;
    rec->rows.clear();
    rec->value = 0;
    rec->rows.swap(context->marketPending);
    rec->value = pageValue;
    Broadcast(ITEM_UI_MARKET_PAGE, {page});
}

void MarketRemoveItem(ItemClientContext* context, uint32_t item) {
    for (unsigned page = 0; page < ITEM_MARKET_PAGES; ++page) {
        MarketPage* rec = context->marketPage[page];
        if (!rec)
            continue;
        for (size_t i = 0; i < rec->rows.size(); ++i) {
            if (rec->rows[i].item != item)
                continue;
            rec->rows[i] = rec->rows.back();
            rec->rows.pop_back();
            Broadcast(ITEM_UI_MARKET_PAGE, {page});
            break;
        }
    }
}

void MarketReset(ItemClientContext* context) {
    for (unsigned page = 0; page < ITEM_MARKET_PAGES; ++page) {
        if (!context->marketPage[page])
            continue;
        delete context->marketPage[page];
        context->marketPage[page] = nullptr;
        Broadcast(ITEM_UI_MARKET_PAGE, {page});
    }
    std::vector<OfferRow>().swap(context->marketPending);
}

// ---- item files ------------------------------------------------------------------------

namespace {

void FilesDone() {
    ItemClientContext* context = ItemCliGetContext();
    std::vector<uint32_t> waiting;
    waiting.swap(context->fileWaiting);
    context->fileCallbackSet = 0;
    if (!context->fileNotify)
        return;
    for (uint32_t item : waiting)
        Broadcast(ITEM_UI_FILES_PRESENT, {item});
}

}  // namespace

void FileTableRequestFiles(ItemClientContext* context, uint32_t item, unsigned count, const uint32_t* fileIds) {
    bool anyNew = false;
    for (unsigned i = 0; i < count; ++i)
        if (context->knownFiles.emplace(fileIds[i], true).second)
            anyNew = true;
    if (!anyNew) {
        // Its files were asked for by an earlier item whose download is
        // still pending: this item waits for the same completion, or its
        // window would never hear that its files are there.
        if (context->fileNotify && context->fileCallbackSet)
            context->fileWaiting.push_back(item);
        return;
    }
    DownloadRequestFiles(count, fileIds, DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDENCIES);
    if (!context->fileNotify)
        return;
    context->fileWaiting.push_back(item);
    if (!context->fileCallbackSet) {
        context->fileCallbackSet = 1;
        // Runs at once when the manager has nothing to do.
        DownloadCallWhenDone(FilesDone, true);
    }
}

void FileTableRequestCompositeFiles(ItemClientContext*, uint32_t fileId) {
    uint32_t files[64];
    unsigned n = 0;
    CompositeCollectItemFiles(1, &fileId, files, 64, &n);
    if (n)
        DownloadRequestFiles(n, files, DOWNLOAD_FLAG_HIGH_PRIORITY);
}

void FileTableReset(ItemClientContext* context) {
    context->knownFiles.clear();
    context->fileNotify = 0;
    if (context->fileCallbackSet) {
        DownloadCancelCallback(FilesDone);
        context->fileCallbackSet = 0;
    }
    std::vector<uint32_t>().swap(context->fileWaiting);
}

}  // namespace ItemClient
