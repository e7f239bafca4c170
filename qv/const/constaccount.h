// Account tables: the text ids of account features and of the promotion
// window's offers and messages.
#pragma once
#include <stdint.h>

enum : unsigned {
    ACCOUNT_FEATURES = 132,
    ACCOUNT_PROMOTIONS = 10,
};

struct ConstAccountPromotion {
    uint32_t textId;
    uint32_t pictureFileId;
    uint32_t lastTextId;
};

// The feature's name text id; asserts the id (feature 0's text after it).
unsigned ConstAccountGetFeature(unsigned feature);
unsigned ConstAccountGetPromotionType(unsigned promotion);
unsigned ConstAccountGetPromotionField(unsigned promotion, unsigned kind);
unsigned ConstAccountGetPromotionValue(unsigned promotion, unsigned kind);
unsigned ConstAccountGetFieldText(unsigned kind);
unsigned ConstAccountGetFieldTextA(unsigned kind);
unsigned ConstAccountGetFieldTextB(unsigned kind);
unsigned ConstAccountGetPromotionPicture(unsigned kind);
