// Account client: the context of property slot 10 and the server's account
// messages (16-30).
//
// Unlock indices and counts come from the server: an index the constant
// tables do not hold is logged and refused, and an owned unlock whose entry
// is missing is logged, never asserted.
#include "qv/account/cli/acctcli.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "net/msg/msgreader.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemname.h"

// Thresholds in seconds. They must stay in descending order: AcctCliRecv21 and AcctCliRecv22 both
// stop at the first one the remaining time has not passed. Position i is also bit i of an entry's
// warned mask, so reordering changes what a stored mask means.
const uint32_t g_acctPromotionWarnings[ACCT_PROMOTION_WARNINGS] = {2700, 1800, 600, 300, 60, 30};

namespace {

// Allocation and construction are separate steps so that a failed allocation comes back as 0
// instead of an exception. AcctCliDestroy has to mirror this with an explicit destructor call and
// operator delete.
uintptr_t AcctCliCreate() {
    void* block = operator new(sizeof(AccountClientContext), std::nothrow);
    if (!block)
        return 0;
    return (uintptr_t) new (block) AccountClientContext();
}

void AcctCliDestroy(uintptr_t value) {
    AccountClientContext* context = (AccountClientContext*)value;
    if (!context)
        return;
    // The templates are released while the context is still alive; after the destructor call below
    // its members may no longer be touched.
    AcctTemplatesClearAll(&context->templates);
    context->~AccountClientContext();
    operator delete(context);
}

// The constructor of the static object below runs during static initialization, which ties the
// create and destroy functions to the slot without an explicit call.
struct AcctCliRegistration {
    AcctCliRegistration() {
        PropRegisterCreate(PROP_SLOT_ACCOUNT, AcctCliCreate);
        PropRegisterDestroy(PROP_SLOT_ACCOUNT, AcctCliDestroy);
    }
};
const AcctCliRegistration s_acctCliRegistration;

// now + seconds, saturating: a sentinel duration such as 0xFFFFFFFF must
// not wrap to an expired promotion.
uint32_t AcctAddSeconds(uint32_t now, uint32_t seconds) {
    const uint64_t sum = (uint64_t)now + seconds;
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)sum;
}

uint32_t AcctNow() {
    // The 64-bit clock is clamped rather than truncated, so a value past 32 bits reads as the
    // latest moment and does not wrap to an early one.
    const uint64_t now = TimeGetSeconds();
    return now > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)now;
}

uint32_t AcctLeft(uint32_t until, uint32_t now) {
    // A moment already reached gives 0; the plain unsigned difference would wrap to a huge
    // remaining time.
    return until > now ? until - now : 0;
}

// A linear search, because promotions keep their queue order instead of being sorted by kind. The
// result points into the array itself, and outIndex is written only on a hit. Callers use the
// index to tell the running entry, index 0, from the waiting ones.
AccountPromotion* FindPromotion(AccountClientContext* context, uint32_t kind, unsigned* outIndex) {
    for (unsigned i = 0; i < context->promotions.Count(); ++i) {
        if (context->promotions[i].kind == kind) {
            if (outIndex)
                *outIndex = i;
            return &context->promotions[i];
        }
    }
    return nullptr;
}

// The position of the unlock's entry (halving), or where it would go.
unsigned UnlockLowerBound(const TArray<AccountUnlockEntry>& entries, uint32_t unlockIndex) {
    // Needs entries sorted by unlockIndex. With entries 5, 9, 12 a search for 10 tries 9 (lo
    // becomes 2), then 12 (hi becomes 2), and returns 2, the insertion place. The result may equal
    // Count(), so callers check the bound before reading. Among equal indices the first is
    // returned.
    unsigned lo = 0, hi = entries.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (entries[mid].unlockIndex < unlockIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Looks at the entries alone and ignores the owned bits, so a caller that cares about ownership
// tests the bit itself.
const AccountUnlockEntry* FindUnlock(const AccountUnlockSet& set, uint32_t unlockIndex) {
    const unsigned at = UnlockLowerBound(set.entries, unlockIndex);
    return at < set.entries.Count() && set.entries[at].unlockIndex == unlockIndex ? &set.entries[at] : nullptr;
}

// Guards the indices used for the owned bits and the constant table. msgId serves the log line
// alone; AcctCliGetUnlockInfo passes 0 because no message is involved.
bool UnlockIndexValid(uint32_t unlockIndex, unsigned msgId) {
    if (unlockIndex < ACCT_PVP_UNLOCKS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Account message %u: unlock %u refused (unlocks stay below %u)", msgId, unlockIndex,
           (unsigned)ACCT_PVP_UNLOCKS);
    return false;
}

void BroadcastWord(unsigned msgId, uint32_t word) {
    // The record lives on this function's stack, so its address is good only until the function
    // returns.
    const uint32_t record[1] = {word};
    FrameBroadcastMessage(msgId, (uintptr_t)record, 0);
}

// Moves the pending arrays into the committed ones (the pending ones are
// left empty).
void MoveUnlockSet(AccountUnlockSet* to, AccountUnlockSet* from) {
    // Codes and entries have to move together: an entry's firstCode is an offset into the code
    // array of its own set.
    to->codes = std::move(from->codes);
    to->entries = std::move(from->entries);
    to->owned = std::move(from->owned);
    from->codes.Clear();
    from->entries.Clear();
    from->owned.Clear();
}

}  // namespace

AccountClientContext* AcctCliGetContext() {
    AccountClientContext* context = (AccountClientContext*)PropGet(PROP_SLOT_ACCOUNT);
    if (!context) {
        // The context is created on first use if the slot is still empty, then stored so that
        // later calls find the same one.
        context = (AccountClientContext*)AcctCliCreate();
        PropSet(PROP_SLOT_ACCOUNT, (uintptr_t)context);
    }
    return context;
}

// ---- getters -----------------------------------------------------------------------

namespace {

const AccountFeature* FindFeature(uint32_t id) {
    // Halving works here because AcctCliRecv16 inserts each feature at its sorted place by id.
    const TArray<AccountFeature>& features = AcctCliGetContext()->features;
    unsigned lo = 0, hi = features.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (features[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < features.Count() && features[lo].id == id ? &features[lo] : nullptr;
}

}  // namespace

unsigned AcctCliGetUnlockSlot(unsigned feature) {
    const AccountFeature* entry = FindFeature(feature);
    return entry ? entry->count : 0;
}

unsigned AcctCliGetUnlockRemaining(unsigned feature) {
    const AccountFeature* entry = FindFeature(feature);
    // The comparison protects the unsigned subtraction: count 3 with used 5 gives 0, not
    // 4294967294. An unknown feature also gives 0.
    return entry && entry->count > entry->used ? entry->count - entry->used : 0;
}

unsigned AcctCliGetPromotionCount() {
    const TArray<AccountPromotion>& promotions = AcctCliGetContext()->promotions;
    // The result is the kind of the running promotion at index 0, not the number of entries; an
    // empty queue gives ACCT_PROMOTION_NONE.
    return promotions.Count() ? promotions[0].kind : ACCT_PROMOTION_NONE;
}

void AcctCliGetUnlockInfo(unsigned unlockIndex, unsigned mode, const wchar_t** text, const wchar_t** value) {
    *text = nullptr;
    *value = nullptr;
    // On a refused index both outputs stay null, so callers must be ready for that.
    if (!UnlockIndexValid(unlockIndex, 0))
        return;
    const AccountUnlockSet& unlocks = AcctCliGetContext()->unlocks;
    if (BitArrayTest(&unlocks.owned, unlockIndex)) {
        if (const AccountUnlockEntry* entry = FindUnlock(unlocks, unlockIndex)) {
            // An entry without codes may have a firstCode equal to the size of the code array, so
            // the element is not addressed when codeCount is 0.
            const uint32_t* codes = entry->codeCount ? &unlocks.codes[entry->firstCode] : nullptr;
            ItemCliGetPvpUnlockName(unlockIndex, mode, entry->codeCount, codes, text, value);
            return;
        }
        // An owned bit without its entry: the constant codes serve.
        LogMsg(LOG_SEVERITY_WARNING, "Account unlock %u is owned without its codes", unlockIndex);
    }
    // Reached for an unlock that is not owned as well as for one lacking its entry; both are named
    // from the constant table's values.
    const ConstItemPvpUnlock* record = ConstItemPvpGetUnlock(unlockIndex);
    ItemCliGetPvpUnlockName(unlockIndex, mode, record->valueCount, record->values, text, value);
}

void AcctCliGetData2(const TBitArray** out) {
    *out = &AcctCliGetContext()->unlocks.owned;
}

void AcctCliGetData(const TBitArray** out) {
    *out = &AcctCliGetContext()->unlockedSkills;
}

bool AcctCliTestFlagBit(unsigned bit) {
    return BitArrayTest(&AcctCliGetContext()->flagBits, bit);
}

bool AcctCliTestFlag() {
    // Bit 0 is set by AcctCliRecv28 once an unlock list has been committed. AcctCliReset leaves it
    // set.
    return (AcctCliGetContext()->receivedFlags & 1) != 0;
}

const TArray<AccountFeature>& AcctCliGetFeatures() {
    return AcctCliGetContext()->features;
}

const TArray<AccountPromotion>& AcctCliGetPromotions() {
    return AcctCliGetContext()->promotions;
}

const AccountUnlockSet& AcctCliGetUnlocks() {
    return AcctCliGetContext()->unlocks;
}

const AccountUnlockSet& AcctCliGetPendingUnlocks() {
    return AcctCliGetContext()->pending;
}

void AcctCliReset() {
    // Clears the features, the promotions and a partly received unlock list, which would otherwise
    // be mixed into the next one. The committed unlocks, the flag bits and the unlocked skills are
    // kept.
    AccountClientContext* context = AcctCliGetContext();
    context->features.Clear();
    context->promotions.Clear();
    context->pending.codes.Clear();
    context->pending.entries.Clear();
    context->pending.owned.Clear();
}

void AcctCliForwardReset() {}

// ---- received messages ----------------------------------------------------------------

int AcctCliRecv16(const void* msg, void*) {
    MsgReader in(msg);
    AccountFeature feature;
    feature.id = in.U32();
    feature.count = in.U32();
    feature.used = in.U32();
    TArray<AccountFeature>& features = AcctCliGetContext()->features;
    // Finds the first feature whose id is not below the received one: either the record to replace
    // or the place to insert, which keeps the array sorted for FindFeature.
    unsigned lo = 0, hi = features.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (features[mid].id < feature.id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < features.Count() && features[lo].id == feature.id) {
        features[lo] = feature;
    } else {
        if (!features.Grow(1))
            return 1;
        // Shifting runs from the end so that no element is overwritten before it is copied.
        // Inserting id 5 into 2, 7 gives lo = 1: 7 moves to position 2, then 5 takes position 1.
        for (unsigned i = features.Count() - 1; i > lo; --i)
            features[i] = features[i - 1];
        features[lo] = feature;
    }
    FrameBroadcastMessage(ACCT_UI_FEATURE, (uintptr_t)&feature, 0);
    return 1;
}

int AcctCliRecv17(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t bit = in.U32();
    BitArrayClear(&AcctCliGetContext()->flagBits, bit);
    BroadcastWord(ACCT_UI_FLAG_CLEARED, bit);
    return 1;
}

int AcctCliRecv18(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t unlockIndex = in.U32();
    if (!UnlockIndexValid(unlockIndex, 18))
        return 1;
    AccountUnlockSet& unlocks = AcctCliGetContext()->unlocks;
    // An unlock that is not owned is ignored without a broadcast, so a repeated removal has no
    // effect.
    if (!BitArrayTest(&unlocks.owned, unlockIndex))
        return 1;
    BitArrayClear(&unlocks.owned, unlockIndex);
    // The later entries move down one place instead of the last one filling the gap, because
    // lookups depend on the sorted order.
    const unsigned at = UnlockLowerBound(unlocks.entries, unlockIndex);
    if (at < unlocks.entries.Count() && unlocks.entries[at].unlockIndex == unlockIndex) {
        // Its codes stay in the code array until the next commit.
        for (unsigned i = at; i + 1 < unlocks.entries.Count(); ++i)
            unlocks.entries[i] = unlocks.entries[i + 1];
        unlocks.entries.Truncate(unlocks.entries.Count() - 1);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Account unlock %u was owned without an entry", unlockIndex);
    }
    BroadcastWord(ACCT_UI_UNLOCK_REMOVED, unlockIndex);
    return 1;
}

int AcctCliRecv19(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t skill = in.U32();
    BitArrayClear(&AcctCliGetContext()->unlockedSkills, skill);
    BroadcastWord(ACCT_UI_SKILL_LOCKED, skill);
    return 1;
}

// Removal: the next entry (re)starts.
int AcctCliRecv20(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t kind = in.U32();
    AccountClientContext* context = AcctCliGetContext();
    unsigned index = 0;
    if (!FindPromotion(context, kind, &index))
        return 1;
    TArray<AccountPromotion>& promotions = context->promotions;
    for (unsigned i = index; i + 1 < promotions.Count(); ++i)
        promotions[i] = promotions[i + 1];
    promotions.Truncate(promotions.Count() - 1);
    BroadcastWord(ACCT_UI_PROMOTION_REMOVED, kind);
    if (promotions.Count()) {
        AccountPromotion& first = promotions[0];
        const uint32_t now = AcctNow();
        // A waiting promotion's duration starts to count when it reaches the front, so its
        // deadline is set from now. Its expiry is an absolute time fixed on arrival and has been
        // running all along.
        first.startDeadline = AcctAddSeconds(now, first.duration);
        const AccountUiPromotion record = {first.kind, first.duration, AcctLeft(first.expiry, now), first.expiry};
        FrameBroadcastMessage(ACCT_UI_PROMOTION_RUNNING, (uintptr_t)&record, 0);
    }
    return 1;
}

// Add or restart.
int AcctCliRecv21(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t kind = in.U32();
    const uint32_t duration = in.U32();
    const uint32_t expiry = in.U32();
    AccountClientContext* context = AcctCliGetContext();
    unsigned index = 0;
    AccountPromotion* entry = FindPromotion(context, kind, &index);
    if (!entry) {
        // A new kind joins the end of the queue; a known kind is overwritten where it stands and
        // keeps its turn.
        index = context->promotions.Count();
        entry = context->promotions.Grow(1);
        if (!entry)
            return 1;
    }
    // The message gives duration and expiry as seconds from now, while the entry keeps absolute
    // deadlines, both taken from this one clock reading. The final 0 of the record clears the
    // warned mask, so a restart can warn again.
    const uint32_t now = AcctNow();
    *entry = {kind, duration, AcctAddSeconds(now, duration), AcctAddSeconds(now, expiry), 0};
    // Warnings longer than the time left are marked as already given. With duration 900 and expiry
    // 5000, remaining is 900: 2700 and 1800 are marked (warned = 3) and 600 is the first that can
    // still fire.
    const uint32_t remaining = std::min(duration, expiry);
    for (unsigned i = 0; i < ACCT_PROMOTION_WARNINGS && g_acctPromotionWarnings[i] > remaining; ++i)
        entry->warned |= 1u << i;
    // A promotion added behind another is stored without a broadcast; AcctCliRecv20 announces it
    // when it reaches the front.
    if (index == 0) {
        const AccountUiPromotion record = {kind, remaining, expiry, entry->expiry};
        FrameBroadcastMessage(ACCT_UI_PROMOTION_RUNNING, (uintptr_t)&record, 0);
    }
    return 1;
}

// Update: a shorter duration takes over; passed warnings fire.
int AcctCliRecv22(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t kind = in.U32();
    const uint32_t duration = in.U32();
    AccountClientContext* context = AcctCliGetContext();
    unsigned index = 0;
    AccountPromotion* entry = FindPromotion(context, kind, &index);
    if (!entry)
        return 1;
    const uint32_t now = AcctNow();
    const uint32_t deadline = AcctAddSeconds(now, duration);
    // An update can shorten the running time but not extend it. At now = 1000 a duration of 500
    // gives 1500, which replaces a deadline of 1600 but leaves 1400 alone.
    if (deadline < entry->startDeadline) {
        entry->duration = duration;
        entry->startDeadline = deadline;
    }
    uint32_t remaining;
    // The running entry counts down to the earlier of its two deadlines. A waiting entry has not
    // begun to use its duration, so it has the full duration, capped by the time to its expiry.
    if (index == 0)
        remaining = AcctLeft(std::min(entry->startDeadline, entry->expiry), now);
    else
        remaining = std::min(AcctLeft(entry->expiry, now), entry->duration);
    for (unsigned i = 0; i < ACCT_PROMOTION_WARNINGS; ++i) {
        if (entry->warned & (1u << i))
            continue;
        // The time must be strictly below a threshold to fire it, matching the marking in
        // AcctCliRecv21: exactly 600 left does not fire the 600 warning yet. After a long gap
        // several may fire in one call: 250 left fires each unmarked one from 2700 to 300.
        if (remaining >= g_acctPromotionWarnings[i])
            break;
        entry->warned |= 1u << i;
        const AccountUiPromotionWarning record = {kind, remaining, 0};
        FrameBroadcastMessage(ACCT_UI_PROMOTION_WARNING, (uintptr_t)&record, 0);
    }
    return 1;
}

int AcctCliRecv23(const void* msg, void*) {
    MsgReader in(msg);
    const wchar_t* text = in.Str(122);
    FrameBroadcastMessage(ACCT_UI_TEXT, (uintptr_t)text, 0);
    return 1;
}

int AcctCliRecv24(const void* msg, void*) {
    MsgReader in(msg);
    AccountUiFlagSet record;
    record.bit = in.U32();
    record.value1 = in.U32();
    record.value2 = in.U32();
    record.value3 = in.U32();
    const uint32_t quiet = in.U32();
    // The bit is set in either case; quiet suppresses just the broadcast. The three values are
    // passed on to receivers and not kept in the context.
    BitArraySet(&AcctCliGetContext()->flagBits, record.bit);
    if (!quiet)
        FrameBroadcastMessage(ACCT_UI_FLAG_SET, (uintptr_t)&record, 0);
    return 1;
}

int AcctCliRecv25(const void* msg, void*) {
    MsgReader in(msg);
    // At most 8 words are taken, that is 32 bytes or 256 flag bits; a larger count is cut before
    // it sizes the read.
    const uint32_t count = std::min(in.U32(), 8u);
    BitArraySetBytes(&AcctCliGetContext()->flagBits, in.Bytes(count * 4), count * 4);
    FrameBroadcastMessage(ACCT_UI_FLAGS_REPLACED, 0, 0);
    return 1;
}

// One owned unlock with its codes.
int AcctCliRecv26(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t unlockIndex = in.U32();
    const uint32_t quiet = in.U32();
    const uint32_t count = std::min(in.U32(), 64u);
    const uint32_t* codes = (const uint32_t*)in.Bytes(count * 4);
    std::vector<uint32_t> copy(codes, codes + count);
    if (!UnlockIndexValid(unlockIndex, 26))
        return 1;
    // Writes to the committed set directly, so the unlock takes effect at once without waiting for
    // AcctCliRecv28.
    AccountUnlockSet& unlocks = AcctCliGetContext()->unlocks;
    BitArraySet(&unlocks.owned, unlockIndex);
    const unsigned at = UnlockLowerBound(unlocks.entries, unlockIndex);
    const bool found = at < unlocks.entries.Count() && unlocks.entries[at].unlockIndex == unlockIndex;
    // With an unchanged code count the codes are overwritten in place. Otherwise a new run is
    // appended and the old one stays unreferenced until the next commit. An entry at 4 with 2
    // codes that receives 3, in an array of 10, moves to firstCode 10; positions 4 and 5 fall
    // idle.
    if (found && unlocks.entries[at].codeCount == count) {
        for (unsigned i = 0; i < count; ++i)
            unlocks.codes[unlocks.entries[at].firstCode + i] = copy[i];
    } else {
        const uint32_t first = unlocks.codes.Count();
        if (count && !unlocks.codes.Grow(count))
            return 1;
        for (unsigned i = 0; i < count; ++i)
            unlocks.codes[first + i] = copy[i];
        if (found) {
            unlocks.entries[at].firstCode = first;
            unlocks.entries[at].codeCount = count;
        } else {
            if (!unlocks.entries.Grow(1))
                return 1;
            // Opens the gap at the sorted position, moving from the end backwards as AcctCliRecv16
            // does.
            for (unsigned i = unlocks.entries.Count() - 1; i > at; --i)
                unlocks.entries[i] = unlocks.entries[i - 1];
            unlocks.entries[at] = {unlockIndex, first, count};
        }
    }
    if (!quiet) {
        AccountUiUnlockSet record = {unlockIndex, nullptr, nullptr, ConstItemPvpGetUnlock(unlockIndex)->key};
        // The lookup comes after the store so that the broadcast text is built from the new codes.
        // The index was checked above, so the constant table holds it.
        AcctCliGetUnlockInfo(unlockIndex, 1, &record.text, &record.value);
        FrameBroadcastMessage(ACCT_UI_UNLOCK_SET, (uintptr_t)&record, 0);
    }
    return 1;
}

// One entry of the pending unlock list.
int AcctCliRecv27(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t unlockIndex = in.U32();
    const uint32_t count = std::min(in.U32(), 64u);
    const uint32_t* codes = (const uint32_t*)in.Bytes(count * 4);
    if (!UnlockIndexValid(unlockIndex, 27))
        return 1;
    AccountUnlockSet& pending = AcctCliGetContext()->pending;
    BitArraySet(&pending.owned, unlockIndex);
    // An offset, not a pointer, is recorded, so it stays valid however the code array grows with
    // later messages.
    const uint32_t first = pending.codes.Count();
    // An unlock without codes (count 0) adds no code and so reads none.
    if (count) {
        if (!pending.codes.Grow(count))
            return 1;
        memcpy(&pending.codes[first], codes, count * 4);
    }
    // Entries are appended in arrival order, so the pending set cannot be searched by halving
    // before AcctCliRecv28 sorts it.
    pending.entries.Add({unlockIndex, first, count});
    return 1;
}

// The pending list becomes the committed one, its entries sorted (stably)
// by unlock index so that halving finds them whatever order they came in.
int AcctCliRecv28(const void*, void*) {
    AccountClientContext* context = AcctCliGetContext();
    AccountUnlockSet& pending = context->pending;
    // Sorting must come before the move, since lookups in the committed set rely on it. The codes
    // stay where they are, because each entry carries its own offset. If an index arrived twice,
    // the stable order makes lookups find the entry that came first.
    std::stable_sort(pending.entries.begin(), pending.entries.end(),
                     [](const AccountUnlockEntry& a, const AccountUnlockEntry& b) {
                         return a.unlockIndex < b.unlockIndex;
                     });
    // This replaces the whole set: an unlock absent from the pending list is no longer owned, and
    // idle codes of the old set go with it. The emptied pending set is ready for the next list.
    MoveUnlockSet(&context->unlocks, &pending);
    context->receivedFlags |= 1;
    FrameBroadcastMessage(ACCT_UI_UNLOCKS_COMMITTED, 0, 0);
    return 1;
}

int AcctCliRecv29(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t skill = in.U32();
    const uint32_t quiet = in.U32();
    BitArraySet(&AcctCliGetContext()->unlockedSkills, skill);
    if (!quiet) {
        const uint32_t record[2] = {skill, 0};
        FrameBroadcastMessage(ACCT_UI_SKILL_UNLOCKED, (uintptr_t)record, 0);
    }
    return 1;
}

int AcctCliRecv30(const void* msg, void*) {
    MsgReader in(msg);
    // At most 128 words are taken, room for 4096 skill bits.
    const uint32_t count = std::min(in.U32(), 128u);
    BitArraySetBytes(&AcctCliGetContext()->unlockedSkills, in.Bytes(count * 4), count * 4);
    FrameBroadcastMessage(ACCT_UI_SKILLS_REPLACED, 0, 0);
    return 1;
}
