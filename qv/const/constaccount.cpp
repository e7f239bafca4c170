// Account features and the promotion window's texts.  The records are
// generated (constitemdata.cpp).
#include "qv/const/constaccount.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// The kinds from KIND_OFFER to KIND_OFFER_LAST form one range, 79 to 97, so the kinds 80, 81 and
// 82 named below also lie inside it.
enum : unsigned {
    KIND_FIELD = 78,
    KIND_OFFER = 79,
    KIND_OFFER_LAST = 97,
    KIND_PICTURE_80 = 80,
    KIND_RENEWAL = 81,
    KIND_RENEWAL_B = 82,
};

const ConstAccountPromotion* Promotion(unsigned promotion) {
    // A bad id reports and then reads row 0, so the result is never null and the callers
    // dereference it unchecked.
    if (!(promotion < ACCOUNT_PROMOTIONS)) {
        AssertFail("promotion < ACCOUNT_PROMOTIONS", __FILE__, __LINE__);
        promotion = 0;
    }
    return &g_constAccountPromotion[promotion];
}

}  // namespace

unsigned ConstAccountGetFeature(unsigned feature) {
    if (!(feature < ACCOUNT_FEATURES)) {
        AssertFail("accountFeature < ACCOUNT_FEATURES", __FILE__, __LINE__);
        feature = 0;
    }
    return g_constAccountFeature[feature];
}

unsigned ConstAccountGetPromotionType(unsigned promotion) { return Promotion(promotion)->pictureFileId; }

unsigned ConstAccountGetPromotionField(unsigned promotion, unsigned kind) {
    // This kind is answered before the table is consulted, so the promotion id is not checked for
    // it.
    if (kind == KIND_OFFER)
        return 82764;
    return Promotion(promotion)->textId;
}

unsigned ConstAccountGetPromotionValue(unsigned promotion, unsigned kind) {
    // The lookup comes before the switch, so a bad promotion id asserts even for the kinds with a
    // fixed answer.
    const ConstAccountPromotion* p = Promotion(promotion);
    switch (kind) {
        case KIND_OFFER: return 82766;
        case KIND_RENEWAL: return 88083;
        case KIND_RENEWAL_B: return 88082;
        default: return p->lastTextId;
    }
}

unsigned ConstAccountGetFieldText(unsigned kind) {
    if (kind == KIND_FIELD)
        return 82404;
    // Kind 78 was answered above; kind 85 gives 82405 and kind 98 gives 81955.
    return kind >= KIND_OFFER && kind <= KIND_OFFER_LAST ? 82405 : 81955;
}

unsigned ConstAccountGetFieldTextA(unsigned kind) { return kind == KIND_FIELD ? 82799 : 81953; }
unsigned ConstAccountGetFieldTextB(unsigned kind) { return kind == KIND_FIELD ? 82800 : 81954; }

unsigned ConstAccountGetPromotionPicture(unsigned kind) {
    switch (kind) {
        case KIND_OFFER: return 345011;
        case KIND_PICTURE_80: return 344388;
        case KIND_RENEWAL: return 359267;
        case KIND_RENEWAL_B: return 359265;
        // Kinds 83 to 97 end here too, although ConstAccountGetFieldText counts them as offers.
        default: return 0;
    }
}
