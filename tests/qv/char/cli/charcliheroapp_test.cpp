// A hero that copies the player: its equipment and colour words from the
// local inventory's slots 2 to 6, the costume worn in slot 7 in their place
// when the player shows it, and the look dropped again with appearance 0.
#include <gtest/gtest.h>

#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/item/cli/itemcli.h"
#include "support/testsupport.h"
#include "tests/qv/item/cli/itemclitest.h"

namespace {

const uint32_t kHeroAppInventory = 1;

class QvCharHeroLook : public QvItemCli {
protected:
    void Equip(uint32_t item, uint32_t fileId, uint32_t material, uint32_t dye, uint32_t slot) {
        ItemTestDef d;
        d.item = item;
        d.fileId = fileId;
        d.material = material;
        d.dye = dye;
        Deliver(Define(354, d));
        Place(kHeroAppInventory, item, 200, slot);
    }
};

}  // namespace

TEST_F(QvCharHeroLook, EquipmentAndCostumeOfThePlayer) {
    Inventory(kHeroAppInventory);
    Bag(kHeroAppInventory, ITEM_BAG_TYPE_EQUIP, 0, 200, 9);
    Equip(31, 0x1002, 3, 0x111, 2);
    Equip(32, 0x1003, 0, 0x222, 3);
    Equip(35, 0x1005, 1, 0, 5);
    Equip(36, 0x1006, 0, 0x666, 6);
    Equip(37, 0xC00100, 2, 0x777, 7);     // the first body set's key for profession 0
    const uint32_t none[5] = {};
    HeroDataAdd(2, 10, none, 0, 0, none, none, nullptr);

    HeroSetAppearance(2, 0x55);
    const HeroData* hero = CharCliFindHeroById(2);
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(0x55u, hero->appearance);
    const uint32_t plain[5] = {0x31002, 0x1003, 0, 0x11005, 0x1006};
    const uint32_t plainColors[5] = {0x111, 0x222, 0, 0, 0x666};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(plain[i], hero->equip[i]) << "slot " << i + 2;
        EXPECT_EQ(plainColors[i], hero->colors[i]) << "slot " << i + 2;
    }

    // Shown costume: slots 2, 3, 5 and 6 wear body parts 3, 1, 0 and 2 of
    // the set for the profession (none recorded: the last table).
    CharCliGetContext()->statVisibility = 0x10;
    HeroSetAppearance(2, 0x56);
    const uint32_t costume[5] = {0xC201A3, 0xC201A1, 0, 0xC201A0, 0xC201A2};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(costume[i], hero->equip[i]) << "slot " << i + 2;
        EXPECT_EQ(i == 2 ? 0u : 0x777u, hero->colors[i]) << "slot " << i + 2;
    }

    HeroSetAppearance(2, 0);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(0u, hero->equip[i] | hero->colors[i]);
}
