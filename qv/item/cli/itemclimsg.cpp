// Game messages of the item client: the send and receive definitions, and
// the handlers of the 56 messages the server sends (ids 312-369; 333 and 342
// belong to other modules).
//
// Each handler reads its unpacked record, fetches the item context, checks
// the ids it uses and applies the change through the operations of the
// context, inventories, merchant pages and timers; the interface hears of it
// through global UI messages.  Ids come from the server: an inventory, bag
// or item that the context does not hold, a slot outside its bag or a value
// outside its range is logged and the message ignored, so no record is
// left half-changed and nothing points past what exists.  Every handler
// returns 1: no item message drops the connection.
#include "qv/item/cli/itemclimsg.h"

#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/str.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgreader.h"
#include "qv/agentview/avapi.h"
#include "qv/const/constitem.h"
#include "qv/item/cli/itemcliint.h"

using namespace ItemClient;

// Turns item messages from the server into changes of the item context and describes the layout of
// the item messages in both directions. A handler runs Begin, reads its words in the order of the
// message's field list, passes the ids through the Need functions and SlotFree, and only then
// calls an operation. A field list and its handler have to change together, since nothing but the
// order ties a word to its meaning. The two tables near the end pair lists with handlers, and a
// static object registers them at start-up. The records stay in the context; the hook below is the
// one variable that changes here.
static MsgDispatchProc s_recvHook;

// There is one hook: a second call replaces the first, and null turns it off. Begin calls it with
// the message as received, ahead of the handler's own work.
void ItemCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend108[] = {108, MSG_DEF_INT(4)};
// The first element is the message id and the rest describe the fields in order. A list with the
// id alone, such as kSend127, is a message without fields.
static const MsgFieldCmd kSend109[] = {109, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend110[] = {
    110, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend111[] = {111, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend112[] = {112, MSG_DEF_INT(4)};
// The count field stands directly before the blob it measures; messages 141, 359 and 366 use the
// same pair.
static const MsgFieldCmd kSend113[] = {113, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend114[] = {114, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend115[] = {115, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend116[] = {116, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend117[] = {117, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend118[] = {118, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend119[] = {119, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend120[] = {
    120, MSG_DEF_INT(1), MSG_DEF_STRUCT(6), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend121[] = {121, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend122[] = {122, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend123[] = {123, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend124[] = {
    124, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend126[] = {126, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend127[] = {127};
static const MsgFieldCmd kSend128[] = {128};
static const MsgFieldCmd kSend129[] = {129};
static const MsgFieldCmd kSend130[] = {130, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend131[] = {131, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend132[] = {132, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend133[] = {133, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend134[] = {134, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend135[] = {135, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend136[] = {136};
static const MsgFieldCmd kSend137[] = {137};
static const MsgFieldCmd kSend138[] = {138, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend139[] = {139, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend140[] = {140, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend141[] = {
    141, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_COUNT(4, 1), MSG_DEF_VARBLOB, MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend142[] = {142, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv312[] = {312, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv313[] = {313, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv314[] = {314, MSG_DEF_INT(4), MSG_DEF_INT(4)};
// The four texts go to one ItemBookEntry, whose arrays have the same length of 8 as the strings
// here.
static const MsgFieldCmd kRecv315[] = {
    315, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_STRING(8),
    MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv316[] = {316, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv317[] = {317, MSG_DEF_INT(4), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv318[] = {318, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv319[] = {319, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv320[] = {320, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv321[] = {
    321, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv322[] = {
    322, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv323[] = {323, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv324[] = {324, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv325[] = {325, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv326[] = {326, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv327[] = {327, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv328[] = {328, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv329[] = {
    329, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv330[] = {
    330, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv331[] = {331, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv332[] = {332, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv334[] = {
    334, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv335[] = {335, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv336[] = {336, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv337[] = {337, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv338[] = {338, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv339[] = {339, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv340[] = {340, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv341[] = {341, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv343[] = {
    343, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv344[] = {344, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv345[] = {345, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv346[] = {346, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv347[] = {
    347, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv348[] = {348, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv349[] = {349, MSG_DEF_INT(4), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv350[] = {350, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv351[] = {351, MSG_DEF_INT(4), MSG_DEF_INT(4)};
// The integers after MSG_DEF_STRUCT are the words of one entry, seven of them, and the 7 in the
// macro is how many entries there may be. Recv352 reads the count first and then seven words for
// each entry.
static const MsgFieldCmd kRecv352[] = {
    352, MSG_DEF_INT(2), MSG_DEF_STRUCT(7), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv353[] = {353, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv354[] = {
    354, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv355[] = {
    355, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
// Everything after the item id is what DetailFields::Read takes: kind, quantity, name codes, count
// and up to 64 codes.
static const MsgFieldCmd kRecv356[] = {
    356, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(64), MSG_DEF_STRUCT(64),
    MSG_DEF_INT(4)
};
// The nine fields of message 354 followed by those of 356 without its item id. Define can
// therefore run DefineFields::Read and then DetailFields::Read on the same reader.
static const MsgFieldCmd kRecv357[] = {
    357, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv358[] = {
    358, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
// The unpacked record has room for three elements whatever the count says, and RelayElements reads
// all three.
static const MsgFieldCmd kRecv359[] = {
    359, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(3, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv360[] = {360};
static const MsgFieldCmd kRecv361[] = {361};
static const MsgFieldCmd kRecv362[] = {362};
static const MsgFieldCmd kRecv363[] = {363, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv364[] = {364, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv365[] = {365, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv366[] = {
    366, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(3, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv367[] = {367};
static const MsgFieldCmd kRecv368[] = {368};
static const MsgFieldCmd kRecv369[] = {369, MSG_DEF_INT(1)};

// ---- handlers ------------------------------------------------------------------

namespace {

enum : uint32_t {
    // Item ids index the item table: an id at or past this is refused (an
    // id near 2^32 would ask for a table of tens of gigabytes).
    ITEM_ID_LIMIT = 0x100000,
    // 4194303 ms is just under 70 minutes. The number is below 2^24, so its conversion to float in
    // Recv312 is exact and the limit is not moved by rounding.
    ITEM_ASSIGN_MS_MAX = 0x003FFFFF,    // MathRoundToUnsigned's bound
};

// First call of every handler, directly or through Define and SetGoldTag. The hook runs before any
// check, so it also sees messages that are refused afterwards and those that change nothing.
ItemClientContext* Begin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return ItemCliGetContext();
}

// Only logs. The caller has to return by itself, and must do so before its first change to a
// record. The number is printed right after the text, so the text is worded to lead up to it.
void Refuse(unsigned msgId, const char* what, uint32_t value) {
    LogMsg(LOG_SEVERITY_WARNING, "Item message %u: %s %u; message ignored", msgId, what, value);
}

// For ids that must exist: a miss is logged here, and the caller only tests for null. Handlers
// that accept a missing item call ItemGet instead, as 322, 330 and 336 do.
CItem* NeedItem(ItemClientContext* context, unsigned msgId, uint32_t itemId) {
    CItem* item = ItemGet(context, itemId);
    if (!item)
        Refuse(msgId, "no item", itemId);
    return item;
}

// Same contract as NeedItem. Handlers that need several records call the Need functions in a
// chain, each only after the one before succeeded, so a bad message is logged once and not once
// per id.
CInventory* NeedInventory(ItemClientContext* context, unsigned msgId, uint32_t inventoryId) {
    CInventory* inventory = InventoryFind(context, inventoryId);
    if (!inventory)
        Refuse(msgId, "no inventory", inventoryId);
    return inventory;
}

// A bag of the inventory (placed in it, the equipment bag included).
CBag* NeedBag(ItemClientContext* context, unsigned msgId, uint32_t bagId, CInventory* inventory) {
    // The lookup covers the bags of the whole context, so an id can name a bag placed in another
    // inventory or in none. The comparison below turns those away; otherwise an operation of one
    // inventory would work on a bag that is not its own.
    CBag* bag = BagFind(context, bagId);
    if (!bag)
        Refuse(msgId, "no bag", bagId);
    else if (bag->m_inventory != inventory) {
        Refuse(msgId, "bag not in the inventory:", bagId);
        // Both failures look alike to the caller, which tests only for null.
        bag = nullptr;
    }
    return bag;
}

// The slot can take the item: inside the bag and empty (or already the item's).
bool SlotFree(unsigned msgId, CBag* bag, unsigned slot, const CItem* item) {
    // The size has to be tested first, because GetItem answers null past the end and such a slot
    // would pass for an empty one. In a bag of 5 slots, slot 4 is the last that passes and slot 5
    // is refused.
    if (slot >= bag->Size()) {
        Refuse(msgId, "slot past the bag's end:", slot);
        return false;
    }
    // With a null item, as messages 321 and 343 pass it, any occupant refuses the slot. Message
    // 334 passes the item it moves, so a move onto the slot it already has is accepted.
    if (bag->GetItem(slot) && bag->GetItem(slot) != item) {
        Refuse(msgId, "slot taken:", slot);
        return false;
    }
    return true;
}

// The reader gives 32-bit integers, so the float's bits are copied rather than converted: the word
// 0x3FC00000 becomes 1.5. The memcpy avoids reading an integer through a float pointer, which the
// language does not allow.
float SlotFloat(uint32_t word) {
    float f;
    memcpy(&f, &word, 4);
    return f;
}

// Fields 1-9 of messages 354, 355, 357 and 358.
struct DefineFields {
    uint32_t item, fileId, type, material, dye, formula, formulaParam, flags, value;
    // Each word is read by its own statement, which fixes the order. It must stay the order of the
    // field lists, not that of any later use.
    void Read(MsgReader& r) {
        item = r.U32();
        fileId = r.U32();
        type = r.U32();
        material = r.U32();
        dye = r.U32();
        formula = r.U32();
        formulaParam = r.U32();
        flags = r.U32();
        value = r.U32();
    }
};

// The codes pointer refers to the message record itself, so these fields must not be used after
// the handler returns.
struct DetailFields {
    uint32_t kind, quantity;
    const wchar_t* nameCodes;
    uint32_t count;
    const uint32_t* codes;
    void Read(MsgReader& r) {
        kind = r.U32();
        quantity = r.U32();
        nameCodes = r.Str(64);
        count = r.U32();
        // The array always takes 64 places in the record, so the reader moves 256 bytes on even
        // when the count is 3. Only the first count codes have a meaning.
        codes = (const uint32_t*)r.p;
        r.p += 64 * 4;
    }
};

// Messages 354, 355, 357, 358: the item defined (replaced first for 355 and
// 358), its detail set for 357 and 358.
void Define(const void* msg, void* user, bool replace, bool detail) {
    ItemClientContext* context = Begin(msg, user);
    // One function serves four messages, so the id for the log is taken from the first word of the
    // record.
    const unsigned msgId = *(const uint32_t*)msg;
    MsgReader r(msg);
    DefineFields f;
    f.Read(r);
    // Zeroed because the read below happens only for messages 357 and 358.
    DetailFields d = {};
    if (detail)
        d.Read(r);
    // Item 0 is the client's "no item" (an empty slot, a change of nothing):
    // it is never defined.
    if (!f.item || f.item >= ITEM_ID_LIMIT) {
        Refuse(msgId, "item id out of range:", f.item);
        return;
    }
    // The top bit is masked off, so a word of 0x80000000 counts as no file just as 0 does.
    if (!(f.fileId & 0x7FFFFFFF)) {
        // Still defined: the item exists for the server, it just shows no model.
        if (detail)
            LogMsgW(LOG_SEVERITY_WARNING, L"Item %u: FileId=0, name codes \"%ls\", type=%u", f.item, d.nameCodes,
                    f.type);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Item %u: FileId=0, type=%u", f.item, f.type);
    }
    // The old item goes before the new one is defined, its merchant rows first and then the
    // record. Without this, ItemDefine would find the old item and update it instead of starting a
    // fresh one.
    if (replace) {
        if (CItem* old = ItemGet(context, f.item)) {
            MarketRemoveItem(context, f.item);
            ItemDestroy(context, old);
        }
    }
    // Tells a redefinition from a first definition. The change notice below goes out only for a
    // redefinition.
    bool existed = false;
    CItem* item = ItemDefine(context, f.item, f.fileId, f.type, f.material, f.dye, f.formula, f.formulaParam,
                             f.flags, f.value, &existed);
    // The detail is set before the change is announced, so a listener that reads the item at once
    // finds its new texts and codes.
    if (detail)
        ItemSetDetail(context, item, d.kind, d.quantity, d.nameCodes, d.count, d.codes);
    if (existed)
        ItemChanged(item);
}

// ---- 312-320: assignment, relays, books, detail changes ----

int Recv312(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    // The declarators of one declaration are evaluated from left to right, so these reads follow
    // the record. The same calls written as arguments of a function would have no fixed order.
    const uint32_t itemId = r.U32(), agent = r.U32();
    const float seconds = SlotFloat(r.U32());
    CItem* item = NeedItem(context, 312, itemId);
    if (!item)
        return 1;
    // An item that is defined but has no detail yet cannot be assigned.
    if (!item->IsDetailHigh()) {
        Refuse(312, "no detail for item", itemId);
        return 1;
    }
    const float ms = seconds * 1000.0f;
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too. A time of 2.5 s gives 2500 ms and passes; -1 s and 5000 s are refused. The test comes
    // before the rounding, which is limited to this range.
    if (!(ms >= 0.0f && ms <= (float)ITEM_ASSIGN_MS_MAX)) {
        LogMsg(LOG_SEVERITY_WARNING, "Item message 312: assignment of item %u for %g s refused", itemId,
               (double)seconds);
        return 1;
    }
    // An earlier assignment is ended before the new one starts. The test must come before the flag
    // is set below, or it would be true for every item.
    if (item->IsAssigned())
        UnassignItem(context, itemId);
    item->m_internalFlags |= ITEM_FLAG_INTERNAL_ASSIGNED;
    AssignItem(context, MathRoundToUnsigned(ms), agent, itemId);
    return 1;
}

int Recv313(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    Broadcast(ITEM_UI_313, {r.U32()});
    return 1;
}

int Recv314(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    Broadcast(ITEM_UI_314, {a, b});
    return 1;
}

int Recv315(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t book = r.U32(), entry = r.U32();
    // Checked before the resize, so the outer table never grows past ITEM_BOOKS.
    if (book >= ITEM_BOOKS) {
        Refuse(315, "book index out of range:", book);
        return 1;
    }
    // The books may arrive in any order. If book 3 comes first, books 0 to 2 are created empty
    // along with it.
    if (book >= context->bookEntries.size())
        context->bookEntries.resize(book + 1);
    // Taken after the outer resize, which may move the inner vectors and would leave an earlier
    // reference dangling.
    std::vector<ItemBookEntry>& entries = context->bookEntries[book];
    if (entry >= entries.size())
        entries.resize(entry + 1, ItemBookEntry{});
    for (unsigned i = 0; i < 4; ++i)
        StrCopy(entries[entry].texts[i], r.Str(8), 8);
    return 1;
}

int Recv316(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32(), quantity = r.U32();
    CItem* item = NeedItem(context, 316, itemId);
    if (!item)
        return 1;
    // A quantity is accepted only after the detail, since the texts are composed again right
    // below.
    if (!item->IsDetailHigh()) {
        Refuse(316, "no detail for item", itemId);
        return 1;
    }
    // The cast keeps the low 16 bits, the width of m_quantity. The texts are composed from the new
    // value before the change is announced.
    item->m_quantity = (uint16_t)quantity;
    ItemCompose(item, false);
    ItemChanged(item);
    return 1;
}

int Recv317(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32();
    const wchar_t* text = r.Str(32);
    CItem* item = NeedItem(context, 317, itemId);
    if (!item)
        return 1;
    // The old text is freed before its pointer is overwritten, or it would leak. The new one is a
    // heap copy, because the text that was read lasts no longer than the message. Unlike a
    // quantity, a custom text needs no detail.
    if (item->m_customText)
        FREE(item->m_customText);
    item->m_customText = StrDup(text);
    ItemChanged(item);
    return 1;
}

int Recv318(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32(), fileId = r.U32();
    // The request takes an array, and a single id is passed as an array of one. The item is named
    // by its id and not looked up here.
    FileTableRequestFiles(context, itemId, 1, &fileId);
    return 1;
}

int Recv319(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t kind = r.U32(), value = r.U32();
    // Other kinds are dropped without a log entry. The first word of the notice is fixed at 0, as
    // the record of ITEM_UI_319 expects.
    if (kind == 3)
        Broadcast(ITEM_UI_319, {0, value});
    return 1;
}

// Accepted without effect: only the hook sees the message.
int Recv320(const void* msg, void* user) {
    Begin(msg, user);
    return 1;
}

// ---- 321-343: inventories, bags, items in bags, gold and sets ----

int Recv321(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), itemId = r.U32(), bagId = r.U32(), slot = r.U32();
    CItem* item = NeedItem(context, 321, itemId);
    CInventory* inventory = item ? NeedInventory(context, 321, inventoryId) : nullptr;
    CBag* bag = inventory ? NeedBag(context, 321, bagId, inventory) : nullptr;
    // No item is passed to SlotFree, so an occupied slot is refused even when the occupant is this
    // very item.
    if (!bag || !SlotFree(321, bag, slot, nullptr))
        return 1;
    // Placing is for loose items. One that lies in a bag is moved by message 334, which also takes
    // it out of its old slot; placed here, it would stand in two slots at once.
    if (item->m_bagParent) {
        Refuse(321, "item already in a bag:", itemId);
        return 1;
    }
    inventory->PlaceItem(item, bag, slot);
    // The file id of such an item names a composite model, whose files are requested once the item
    // has its place.
    if (item->m_data.flags & ITEM_FLAG_COMPOSITE)
        FileTableRequestCompositeFiles(context, item->m_data.fileId);
    return 1;
}

int Recv322(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), type = r.U32(), bagSlot = r.U32(), bagId = r.U32(), size = r.U32(),
                   itemId = r.U32();
    CInventory* inventory = NeedInventory(context, 322, inventoryId);
    if (!inventory)
        return 1;
    if (type < ITEM_BAG_TYPE_BASIC || type > ITEM_BAG_TYPE_SLOT5) {
        Refuse(322, "bag type", type);
        return 1;
    }
    // The place the bag goes to must be free, or be this bag's own.
    CBag* old = BagFind(context, bagId);
    // The type can decide the place: type 3 goes to slot 6 and type 5 to slot 5, whatever slot the
    // message names, and an equipment bag goes to m_bagEquip. ITEM_BAG_SLOTS (21) only stands for
    // "no bag slot" in that case. Types 1 and 4 use the slot of the message.
    const unsigned slot = type == ITEM_BAG_TYPE_SLOT6   ? (unsigned)ITEM_BAG_SLOT_TYPE3
                          : type == ITEM_BAG_TYPE_SLOT5 ? (unsigned)ITEM_BAG_SLOT_TYPE5
                          : type == ITEM_BAG_TYPE_EQUIP ? (unsigned)ITEM_BAG_SLOTS
                                                        : bagSlot;
    // The range test keeps the index inside the 21 entries of m_bag.
    CBag* there = type == ITEM_BAG_TYPE_EQUIP ? inventory->m_bagEquip
                  : slot < ITEM_BAG_SLOTS     ? inventory->m_bag[slot]
                                              : nullptr;
    // A message that places the same bag in the same place again is let through.
    if (there && there != old) {
        Refuse(322, "bag slot taken:", slot);
        return 1;
    }
    // The item is optional: 0 and an id that is not in the table both give a bag without an item,
    // and neither is logged.
    CItem* item = itemId ? ItemGet(context, itemId) : nullptr;
    InventoryPlaceBag(context, inventory, type, bagSlot, bagId, size, item);
    return 1;
}

int Recv323(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), amount = r.U32();
    // The amount is added to the gold carried; message 338 takes away through the same call.
    if (CInventory* inventory = NeedInventory(context, 323, inventoryId))
        inventory->AddGoldCharacter(amount);
    return 1;
}

int Recv324(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), amount = r.U32();
    if (CInventory* inventory = NeedInventory(context, 324, inventoryId))
        inventory->AddGoldStorage(amount);
    return 1;
}

// Serves messages 325 and 328, which have the same single field. The inventory is looked up first
// so that an unknown id is logged and not passed on.
int RecvDestroyInventory(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    const unsigned msgId = *(const uint32_t*)msg;
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32();
    if (NeedInventory(context, msgId, inventoryId))
        InventoryDestroy(context, inventoryId);
    return 1;
}

int Recv326(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32();
    CInventory* inventory = NeedInventory(context, 326, inventoryId);
    CBag* bag = inventory ? NeedBag(context, 326, bagId, inventory) : nullptr;
    if (bag)
        inventory->CompactBag(bag);
    return 1;
}

int Recv327(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), notLocal = r.U32();
    // Uses the plain lookup, because a missing inventory is the normal case here and must not be
    // logged. An existing one is kept as it is, with its bags and gold.
    if (InventoryFind(context, inventoryId)) {
        Refuse(327, "inventory exists:", inventoryId);
        return 1;
    }
    InventoryCreate(context, inventoryId, notLocal);
    return 1;
}

int Recv329(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagSlot = r.U32(), bagId = r.U32(), size = r.U32(), itemId = r.U32();
    CInventory* inventory = NeedInventory(context, 329, inventoryId);
    CItem* item = inventory ? NeedItem(context, 329, itemId) : nullptr;
    if (!item)
        return 1;
    // Only bag slots 0 to 4 take a bag this way. The check also guards the index into m_bag just
    // below.
    if (bagSlot > ITEM_BAG_SLOT_BASIC_LAST) {
        Refuse(329, "not a basic bag slot:", bagSlot);
        return 1;
    }
    // Null when the id is new. Otherwise the bag may already stand in this slot, which is allowed,
    // or somewhere else, which the block further down deals with.
    CBag* old = BagFind(context, bagId);
    if (inventory->m_bag[bagSlot] && inventory->m_bag[bagSlot] != old) {
        Refuse(329, "bag slot taken:", bagSlot);
        return 1;
    }
    // A loose item passes, and so does one lying in a bag of this same inventory.
    if (item->m_bagParent && item->GetInventory() != inventory) {
        Refuse(329, "item in another inventory:", itemId);
        return 1;
    }
    // A bag that is already placed is unlinked from its old place first, or two slots would point
    // at it. All refusals come before the first change, so a refused message leaves the old place
    // intact.
    if (old && old->m_inventory) {
        CInventory* holder = old->m_inventory;
        // The equipment bag and a bag that still holds items stay where they are.
        if (holder->m_bagEquip == old || old->m_itemCount) {
            Refuse(329, "bag in use:", bagId);
            return 1;
        }
        // The slot is emptied only if it really points at this bag. The range test comes first
        // because a bag with no slot carries the value 21, one past the array.
        if (old->m_bagSlot < ITEM_BAG_SLOTS && holder->m_bag[old->m_bagSlot] == old)
            holder->m_bag[old->m_bagSlot] = nullptr;
        // The test for zero keeps the unsigned count from wrapping to 4294967295.
        if (old->m_type == ITEM_BAG_TYPE_STORAGE && holder->m_storageBagCount)
            --holder->m_storageBagCount;
    }
    InventoryEquipBag(context, inventory, bagSlot, bagId, size, item);
    return 1;
}

int Recv330(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), set = r.U32(), primary = r.U32(), secondary = r.U32();
    CInventory* inventory = NeedInventory(context, 330, inventoryId);
    if (!inventory)
        return 1;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        Refuse(330, "equipment set", set);
        return 1;
    }
    // Id 0 empties that half of the set. An id that is not in the table has the same effect and is
    // not logged.
    inventory->SetEquipSet(set, primary ? ItemGet(context, primary) : nullptr,
                           secondary ? ItemGet(context, secondary) : nullptr);
    return 1;
}

int Recv331(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), set = r.U32();
    CInventory* inventory = NeedInventory(context, 331, inventoryId);
    if (!inventory)
        return 1;
    // The set is an index into an array of four, so 3 is the highest that passes.
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        Refuse(331, "equipment set", set);
        return 1;
    }
    inventory->SetEquipSetCurrent(set);
    return 1;
}

int Recv332(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32(), size = r.U32();
    CInventory* inventory = NeedInventory(context, 332, inventoryId);
    CBag* bag = inventory ? NeedBag(context, 332, bagId, inventory) : nullptr;
    // NeedBag has already made sure that the bag belongs to this inventory, so the inventory can
    // resize it without looking it up again.
    if (bag)
        inventory->ResizeBag(bag, size);
    return 1;
}

int Recv334(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), itemId = r.U32(), bagId = r.U32(), slot = r.U32();
    CItem* item = NeedItem(context, 334, itemId);
    CInventory* inventory = item ? NeedInventory(context, 334, inventoryId) : nullptr;
    CBag* bag = inventory ? NeedBag(context, 334, bagId, inventory) : nullptr;
    // The item itself is passed along, so its own slot does not count as taken.
    if (!bag || !SlotFree(334, bag, slot, item))
        return 1;
    // A loose item passes this test; one held by a different inventory does not, since that
    // inventory would keep pointing at it.
    if (item->m_bagParent && item->GetInventory() != inventory) {
        Refuse(334, "item in another inventory:", itemId);
        return 1;
    }
    inventory->MoveItem(item, bag, slot);
    return 1;
}

int Recv335(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), slot1 = r.U32(), slot2 = r.U32();
    // Nothing to swap, so this is not treated as an error and not even the inventory is looked up.
    if (slot1 == slot2)
        return 1;
    CInventory* inventory = NeedInventory(context, 335, inventoryId);
    if (!inventory)
        return 1;
    // The first slot must hold a bag while the second may be empty, which makes the swap a plain
    // move. The range tests stand first so that m_bag is not indexed with a bad slot.
    if (slot1 > ITEM_BAG_SLOT_BASIC_LAST || slot2 > ITEM_BAG_SLOT_BASIC_LAST || !inventory->m_bag[slot1]) {
        // Both slots go into one number for the log: 2 and 7 are shown as 207.
        Refuse(335, "basic bag slots", slot1 * 100 + slot2);
        return 1;
    }
    inventory->SwapBasicBags(slot1, slot2);
    return 1;
}

int Recv336(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), itemId = r.U32();
    // An item the client does not know needs no removal, so this is silent, unlike an unknown
    // inventory.
    CItem* item = ItemGet(context, itemId);
    if (!item)
        return 1;
    CInventory* inventory = NeedInventory(context, 336, inventoryId);
    if (!inventory)
        return 1;
    // All three must hold: the inventory bit, a bag around the item, and that bag's inventory
    // being the one named. RemoveItem is not asked to take out something that lies elsewhere.
    if (!item->IsInInventory() || !item->m_bagParent || item->GetInventory() != inventory) {
        Refuse(336, "item not in the inventory:", itemId);
        return 1;
    }
    inventory->RemoveItem(item);
    return 1;
}

int Recv337(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32();
    CInventory* inventory = NeedInventory(context, 337, inventoryId);
    CBag* bag = inventory ? NeedBag(context, 337, bagId, inventory) : nullptr;
    if (!bag)
        return 1;
    // The bag no longer comes from its item; the link goes both ways so
    // neither keeps pointing at the other.
    if (bag->m_item) {
        // The item's link is cleared only when it names this bag; a link to a different bag is
        // left alone.
        if (bag->m_item->m_ownBag == bag)
            bag->m_item->m_ownBag = nullptr;
        bag->m_item = nullptr;
    }
    // Comes after the links are cut, so the bag is no longer tied to an item when the inventory
    // lets go of it.
    inventory->RemoveBag(bag);
    return 1;
}

int Recv338(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), amount = r.U32();
    // The negated amount is added with unsigned wraparound: taking 30 from 100 adds 4294967266 and
    // leaves 70.
    if (CInventory* inventory = NeedInventory(context, 338, inventoryId))
        inventory->AddGoldCharacter(0u - amount);
    return 1;
}

int Recv339(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), amount = r.U32();
    if (CInventory* inventory = NeedInventory(context, 339, inventoryId))
        inventory->AddGoldStorage(0u - amount);
    return 1;
}

int Recv340(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), itemId = r.U32();
    CInventory* inventory = NeedInventory(context, 340, inventoryId);
    if (!inventory)
        return 1;
    CItem* item = nullptr;
    // Id 0 clears the override. An id that is unknown is different: it is refused, and the
    // override in place stays.
    if (itemId && !(item = NeedItem(context, 340, itemId)))
        return 1;
    inventory->SetOverrideItem(item);
    return 1;
}

int Recv341(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), id1 = r.U32(), id2 = r.U32();
    CItem* item1 = NeedItem(context, 341, id1);
    CItem* item2 = item1 ? NeedItem(context, 341, id2) : nullptr;
    CInventory* inventory = item2 ? NeedInventory(context, 341, inventoryId) : nullptr;
    if (!inventory)
        return 1;
    // Both items are checked before either is touched, so a fault in the second does not leave the
    // first half moved.
    for (CItem* item : {item1, item2}) {
        if (!item->IsInInventory() || !item->m_bagParent || item->GetInventory() != inventory) {
            Refuse(341, "item not in the inventory:", item->m_itemId);
            return 1;
        }
    }
    // Comes after the checks: swapping an item with itself is no error, but an item outside the
    // inventory is still logged.
    if (item1 == item2)
        return 1;
    inventory->SwapItems(item1, item2);
    return 1;
}

int Recv343(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), itemId = r.U32(), bagId = r.U32(), slot = r.U32();
    CInventory* inventory = NeedInventory(context, 343, inventoryId);
    CItem* item = inventory ? NeedItem(context, 343, itemId) : nullptr;
    CBag* target = item ? NeedBag(context, 343, bagId, inventory) : nullptr;
    if (!target || !SlotFree(343, target, slot, nullptr))
        return 1;
    // The reverse of message 329: a bag item goes back into a slot as an ordinary item, and the
    // bag it provided leaves its basic slot.
    CBag* own = item->m_ownBag;
    // An item cannot lie inside the bag it provides itself, and one that already lies in a bag is
    // not placed a second time.
    if (own == target || item->m_bagParent) {
        Refuse(343, "item cannot go there:", itemId);
        return 1;
    }
    // True only when the item's bag stands in a basic slot of this inventory. The comparison with
    // the last basic slot guards the index after it; a bag with no slot carries 21 and fails
    // there.
    if (own && own->m_inventory == inventory && own->m_bagSlot <= ITEM_BAG_SLOT_BASIC_LAST &&
        inventory->m_bag[own->m_bagSlot] == own) {
        inventory->RemoveBasicBag(own);
        own->m_item = nullptr;
    }
    // Covers a bag that did not stand in a basic slot and so skipped the block above. Together
    // with the next line it cuts the link on both sides, so neither the bag nor the item keeps a
    // pointer to the other.
    if (own && own->m_item == item)
        own->m_item = nullptr;
    item->m_ownBag = nullptr;
    inventory->PlaceItem(item, target, slot);
    return 1;
}

// ---- 344-353: relays, gold tags, merchant rows, owners, colours, equipment records ----

int Recv344(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32(), c = r.U32();
    Broadcast(ITEM_UI_344, {a, b, c});
    return 1;
}

void SetGoldTag(const void* msg, void* user, bool hasGold) {
    ItemClientContext* context = Begin(msg, user);
    const unsigned msgId = *(const uint32_t*)msg;
    MsgReader r(msg);
    const uint32_t itemId = r.U32();
    // Message 346 has no second word, so it must not be read; the tag becomes 0.
    const uint32_t gold = hasGold ? r.U32() : 0;
    CItem* item = NeedItem(context, msgId, itemId);
    if (!item)
        return;
    item->m_goldTag = gold;
    // Before the detail there are no texts to compose, so only the tag is kept. The change is
    // announced in both cases.
    if (item->IsDetailHigh())
        ItemCompose(item, true);
    ItemChanged(item);
}

int Recv345(const void* msg, void* user) {
    SetGoldTag(msg, user, true);
    return 1;
}

int Recv346(const void* msg, void* user) {
    SetGoldTag(msg, user, false);
    return 1;
}

int Recv347(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t item = r.U32(), value = r.U32(), value2 = r.U32(), age = r.U32();
    // The row names no page. Message 348 gives the page number and its value but no rows.
    MarketAddRow(context, item, value, value2, age);
    return 1;
}

int Recv348(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t page = r.U32(), value = r.U32();
    // Pages 0 to 5 exist; the number is an index into the context's marketPage array.
    if (page >= ITEM_MARKET_PAGES) {
        Refuse(348, "merchant page", page);
        return 1;
    }
    MarketSetPage(context, page, value);
    return 1;
}

int Recv349(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32(), agent = r.U32();
    CItem* item = NeedItem(context, 349, itemId);
    if (!item)
        return 1;
    // A running assignment is ended before the item loses its assignable flag.
    if (item->IsAssigned())
        UnassignItem(context, itemId);
    // Clears one bit and keeps the others: flags of 0x2004 become 0x4.
    item->m_data.flags &= ~ITEM_FLAG_ASSIGNABLE;
    // An agent id of 0 means there is no agent whose owner could be set.
    if (item->m_agentId)
        AgentViewSetItemOwner(item->m_agentId, agent);
    return 1;
}

int Recv350(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32(), color = r.U32();
    // Stores the low byte and sends no change notice of its own.
    if (CItem* item = NeedItem(context, 350, itemId))
        item->m_color = (uint8_t)color;
    return 1;
}

int Recv351(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    // Relayed only when both words are the same and not zero; anything else is dropped without a
    // log entry.
    if (a && a == b)
        Broadcast(ITEM_UI_351, {a});
    return 1;
}

int Recv352(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t inventoryId = r.U32(), count = r.U32();
    // An unknown inventory, or one without an equipment record, is passed over silently.
    CInventory* inventory = InventoryFind(context, inventoryId);
    if (!inventory || !inventory->m_equipSpec)
        return 1;
    // The entries are collected in a local record and copied over in one step at the end, so a
    // refusal in the middle of the list leaves the old record whole. It starts zeroed, which also
    // clears entries past the count.
    EquipSpec record = {};
    record.count = count;
    for (unsigned e = 0; e < count && e < ITEM_EQUIP_SPEC_ENTRIES; ++e) {
        // All seven words are read even when fewer ids are in use; otherwise the next entry would
        // start at the wrong word.
        uint32_t w[7];
        for (uint32_t& word : w)
            word = r.U32();
        // An entry holds three unlock ids; a larger count would run past it.
        if (w[2] > ITEM_UPGRADE_SLOTS) {
            Refuse(352, "unlock count", w[2]);
            return 1;
        }
        uint32_t* entry = record.entries[e];
        entry[0] = w[0];
        entry[1] = w[1];
        entry[2] = w[2];
        // Only the ids that are in use are copied. With a count of 1, entry[3] is set and entry[4]
        // and entry[5] stay 0, whatever the message held there.
        for (unsigned u = 0; u < w[2]; ++u)
            entry[3 + u] = w[3 + u];
        entry[6] = w[6];
    }
    // This field is not part of the message, so it is taken from the old record before that is
    // overwritten.
    record.valid = inventory->m_equipSpec->valid;
    *inventory->m_equipSpec = record;
    inventory->EquipSpecChanged();
    return 1;
}

int Recv353(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t newId = r.U32(), oldId = r.U32();
    // The same id on both sides means the item stays: it is announced as unchanged and not
    // destroyed.
    if (newId && newId == oldId) {
        Broadcast(ITEM_UI_ITEM_SAME, {newId});
        return 1;
    }
    if (oldId) {
        if (CItem* old = NeedItem(context, 353, oldId)) {
            // The item leaves its inventory while its record still exists, then it is destroyed,
            // and the notice after that carries only the id. A listener can no longer look the
            // item up at that point.
            if (old->IsInInventory() && old->m_bagParent)
                if (CInventory* inventory = old->GetInventory())
                    inventory->RemoveItem(old);
            ItemDestroy(context, old);
            Broadcast(ITEM_UI_ITEM_GONE, {oldId});
        }
    }
    // Sent even when the old id was unknown and logged. With both ids present, the old item is
    // announced as gone before the new one appears.
    if (newId)
        Broadcast(ITEM_UI_ITEM_NEW, {newId});
    return 1;
}

// ---- 354-369: definitions, details and relays ----

int Recv354(const void* msg, void* user) {
    Define(msg, user, false, false);
    return 1;
}

int Recv355(const void* msg, void* user) {
    Define(msg, user, true, false);
    return 1;
}

int Recv356(const void* msg, void* user) {
    ItemClientContext* context = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32();
    DetailFields d;
    d.Read(r);
    // The item must have been defined before; this message sets only the detail and does not
    // create a record.
    if (CItem* item = NeedItem(context, 356, itemId))
        ItemSetDetail(context, item, d.kind, d.quantity, d.nameCodes, d.count, d.codes);
    return 1;
}

int Recv357(const void* msg, void* user) {
    Define(msg, user, false, true);
    return 1;
}

int Recv358(const void* msg, void* user) {
    Define(msg, user, true, true);
    return 1;
}

// Messages 359 and 366: {value, value 2, three elements}; the elements past
// the count are passed as zeros.
void RelayElements(const void* msg, unsigned uiMsg) {
    MsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32(), count = r.U32();
    uint32_t e[3] = {};
    // Goes through all three places and drops those past the count. A count of 2 with the words 7,
    // 8, 9 passes on 7, 8, 0.
    for (unsigned i = 0; i < 3; ++i) {
        const uint32_t v = r.U32();
        if (i < count)
            e[i] = v;
    }
    Broadcast(uiMsg, {a, b, e[0], e[1], e[2]});
}

int Recv359(const void* msg, void* user) {
    Begin(msg, user);
    RelayElements(msg, ITEM_UI_359);
    return 1;
}

int Recv360(const void* msg, void* user) {
    Begin(msg, user);
    BroadcastNone(ITEM_UI_360);
    return 1;
}

int Recv361(const void* msg, void* user) {
    Begin(msg, user);
    BroadcastNone(ITEM_UI_361);
    return 1;
}

int Recv362(const void* msg, void* user) {
    Begin(msg, user);
    BroadcastNone(ITEM_UI_362);
    return 1;
}

int Recv363(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    Broadcast(ITEM_UI_363, {r.U32()});
    return 1;
}

int Recv364(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32(), agent = r.U32();
    // Handed straight to the agent view; no item record is read and no interface message is sent
    // from here.
    AgentViewAnnounceDroppedItem(value, agent);
    return 1;
}

int Recv365(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    Broadcast(ITEM_UI_365, {a, b});
    return 1;
}

int Recv366(const void* msg, void* user) {
    Begin(msg, user);
    RelayElements(msg, ITEM_UI_366);
    return 1;
}

int Recv367(const void* msg, void* user) {
    Begin(msg, user);
    BroadcastNone(ITEM_UI_367);
    return 1;
}

int Recv368(const void* msg, void* user) {
    Begin(msg, user);
    BroadcastNone(ITEM_UI_368);
    return 1;
}

int Recv369(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    Broadcast(ITEM_UI_369, {r.U32()});
    return 1;
}

}  // namespace

// Expands to two initializers, the array and its number of elements. The division works only on a
// real array; for a pointer it would give a wrong count without an error. For kSend127 it gives 1.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// Each row carries its message id inside its field list, because the position does not give it:
// the ids skip 125, so 126 stands at index 17 and not at 126 - 108 = 18.
const MsgSendDef ItemCliSendDefs[ITEM_CLI_SEND_MSGS] = {
    {DEF(kSend108)},
    {DEF(kSend109)},
    {DEF(kSend110)},
    {DEF(kSend111)},
    {DEF(kSend112)},
    {DEF(kSend113)},
    {DEF(kSend114)},
    {DEF(kSend115)},
    {DEF(kSend116)},
    {DEF(kSend117)},
    {DEF(kSend118)},
    {DEF(kSend119)},
    {DEF(kSend120)},
    {DEF(kSend121)},
    {DEF(kSend122)},
    {DEF(kSend123)},
    {DEF(kSend124)},
    {DEF(kSend126)},
    {DEF(kSend127)},
    {DEF(kSend128)},
    {DEF(kSend129)},
    {DEF(kSend130)},
    {DEF(kSend131)},
    {DEF(kSend132)},
    {DEF(kSend133)},
    {DEF(kSend134)},
    {DEF(kSend135)},
    {DEF(kSend136)},
    {DEF(kSend137)},
    {DEF(kSend138)},
    {DEF(kSend139)},
    {DEF(kSend140)},
    {DEF(kSend141)},
    {DEF(kSend142)},
};

// A row joins a field list and the handler that reads it, so the two numbers in a row must match.
// Messages 325 and 328 share a handler. The ids skip 333 and 342, so a row cannot be found by
// subtracting 312: message 343 stands at index 29, not 31.
const MsgRecvDef ItemCliRecvHandlers[ITEM_CLI_RECV_MSGS] = {
    {DEF(kRecv312), Recv312},
    {DEF(kRecv313), Recv313},
    {DEF(kRecv314), Recv314},
    {DEF(kRecv315), Recv315},
    {DEF(kRecv316), Recv316},
    {DEF(kRecv317), Recv317},
    {DEF(kRecv318), Recv318},
    {DEF(kRecv319), Recv319},
    {DEF(kRecv320), Recv320},
    {DEF(kRecv321), Recv321},
    {DEF(kRecv322), Recv322},
    {DEF(kRecv323), Recv323},
    {DEF(kRecv324), Recv324},
    {DEF(kRecv325), RecvDestroyInventory},
    {DEF(kRecv326), Recv326},
    {DEF(kRecv327), Recv327},
    {DEF(kRecv328), RecvDestroyInventory},
    {DEF(kRecv329), Recv329},
    {DEF(kRecv330), Recv330},
    {DEF(kRecv331), Recv331},
    {DEF(kRecv332), Recv332},
    {DEF(kRecv334), Recv334},
    {DEF(kRecv335), Recv335},
    {DEF(kRecv336), Recv336},
    {DEF(kRecv337), Recv337},
    {DEF(kRecv338), Recv338},
    {DEF(kRecv339), Recv339},
    {DEF(kRecv340), Recv340},
    {DEF(kRecv341), Recv341},
    {DEF(kRecv343), Recv343},
    {DEF(kRecv344), Recv344},
    {DEF(kRecv345), Recv345},
    {DEF(kRecv346), Recv346},
    {DEF(kRecv347), Recv347},
    {DEF(kRecv348), Recv348},
    {DEF(kRecv349), Recv349},
    {DEF(kRecv350), Recv350},
    {DEF(kRecv351), Recv351},
    {DEF(kRecv352), Recv352},
    {DEF(kRecv353), Recv353},
    {DEF(kRecv354), Recv354},
    {DEF(kRecv355), Recv355},
    {DEF(kRecv356), Recv356},
    {DEF(kRecv357), Recv357},
    {DEF(kRecv358), Recv358},
    {DEF(kRecv359), Recv359},
    {DEF(kRecv360), Recv360},
    {DEF(kRecv361), Recv361},
    {DEF(kRecv362), Recv362},
    {DEF(kRecv363), Recv363},
    {DEF(kRecv364), Recv364},
    {DEF(kRecv365), Recv365},
    {DEF(kRecv366), Recv366},
    {DEF(kRecv367), Recv367},
    {DEF(kRecv368), Recv368},
    {DEF(kRecv369), Recv369},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct ItemCliMsgRegistration {
    // Runs during static initialization, before main, so the definitions are registered without
    // any call from other code.
    ItemCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, ItemCliSendDefs, ITEM_CLI_SEND_MSGS, ItemCliRecvHandlers,
                           ITEM_CLI_RECV_MSGS);
    }
};
// Lower init_priority numbers are constructed first, and objects without one come after all that
// have one. Changing 208 can change the order among the modules that register this way.
static ItemCliMsgRegistration s_msgRegistration __attribute__((init_priority(208)));
