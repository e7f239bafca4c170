// The character-creation context (see crcontext.h).
//
// Requests to the server: a profession request (the chapter and profession,
// then the dye colour of every slot) or one slot's dye colour.  Only one is
// in flight (m_netRequestPending); the server's answer ends it: the
// profession message (SetProfessionFromServer) or an item message
// (OnItemAdded / OnItemRemoved).  Requests that come too quickly or while
// one is in flight wait: the profession in m_pendingProfession, colours in
// the deferred-slots mask; Poll starts them once the wait is over.  Every
// operation that can change the ready rule's answer compares it before and
// after and broadcasts CR_MSG_READY on a change.
#include "qv/ui/game/charcreate/crcontext.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/const/constitemcolor.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/pref/prapi.h"

namespace {

// The item equipment slot of each context slot.
const unsigned s_crContextItemSlot[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, ITEM_EQUIP_SLOTS,
                                                      ITEM_EQUIP_SLOTS};

// The music state of each profession's page (1..10).
const int s_crContextProfessionMusic[CHAR_PROFESSIONS] = {0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};

// Composite data kinds of the faces and hair styles (sex 0, sex 1).
enum : unsigned {
    // Within each pair sex 0 has the higher number, so a kind is picked by testing the sex and not
    // by adding the sex to a base.
    CR_CONTEXT_KIND_FACE_0 = 11,
    CR_CONTEXT_KIND_FACE_1 = 10,
    CR_CONTEXT_KIND_STYLE_0 = 13,
    CR_CONTEXT_KIND_STYLE_1 = 12,
};

// One past the last valid state. SetState refuses this value, so the first valid SetState on a new
// context differs from m_state and is broadcast, even for state 0.
enum : unsigned { CR_CONTEXT_STATE_NONE = CREATE_STATES };

// Reads the dye colour list until it yields 0, so 0 ends the list and cannot be a colour in it.
// The constructor checks for a count of 0 before it takes a remainder by it.
unsigned CrContextSlotColorCount() {
    unsigned count = 0;
    while (ConstItemColorGetSlotColor(count))
        ++count;
    return count;
}

// The choices of a colour list whose flag bit 0 marks them for random
// appearances; returns their count.
unsigned CrContextEligible(const uint32_t* (*flagsOf)(unsigned), unsigned count, unsigned* out,
                           unsigned capacity) {
    // Stores indices, not flags, and stops quietly once out is full. With flag words 1, 2, 3 the
    // result is 2 and out holds 0 and 2, because 2 has bit 0 clear. A choice without a flag word
    // is skipped.
    unsigned eligible = 0;
    for (unsigned i = 0; i < count && eligible < capacity; ++i) {
        const uint32_t* flags = flagsOf(i);
        if (flags && (*flags & 1))
            out[eligible++] = i;
    }
    return eligible;
}

// The unsigned difference stays right when the millisecond clock wraps: since 0xFFFFFFF0 and now
// 0x10 give 0x20, which is 32 ms. Comparing now with since + delay would fail there.
bool CrContextElapsed(uint32_t since, uint32_t delay) {
    return (uint32_t)(TimeGetMs() - since) >= delay;
}

}  // namespace

// The height is a signed 4-bit number, and flipping bit 3 and then taking 8 away extends its sign:
// 13 becomes 5 and then -3, while 3 becomes 11 and then 3 again. The other properties are returned
// as stored.
int32_t CrAppearanceGet(unsigned property, uint32_t word) {
    uint32_t value = CharDataAppearanceGet(property, word);
    if (property == CHAR_SLOT_HEIGHT)
        return (int32_t)((value ^ 8u) - 8u);
    return (int32_t)value;
}

unsigned CrAppearanceChoiceToValue(unsigned property, unsigned choice, unsigned race, unsigned sex,
                                   unsigned profession) {
    // The race here is the chapter index, 0 to 2. Index 0 stores a choice unchanged, and
    // CrAppearanceValueToChoice has the same shortcut, so the two must change together.
    if (race == 0)
        return choice;
    switch (property) {
    case CHAR_SLOT_HAIR_STYLE:
        return ConstCharMapHairStyle(choice, race, profession, sex);
    case CHAR_SLOT_FACE: {
        // The faces of all chapters share one numbering for a profession and sex, with each
        // chapter's faces after those of the earlier ones. If index 0 has 5 faces and index 1 has
        // 4, choice 2 is stored as 7 for index 1 and as 11 for index 2.
        unsigned value = choice + ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 0, profession, sex);
        if (race > 1)
            value += ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 1, profession, sex);
        return value;
    }
    case CHAR_SLOT_HAIR_COLOR:
        return ConstCharMapHairColor(choice, race, profession);
    case CHAR_SLOT_SKIN_COLOR:
        return ConstCharMapSkinColor(choice, race, profession);
    default:
        return choice;
    }
}

unsigned CrAppearanceChoiceCount(unsigned property, unsigned race, unsigned sex, unsigned profession) {
    // Starts at 0 because the calls below deliver the count through the pointer and the default
    // case leaves it alone.
    unsigned count = 0;
    switch (property) {
    case CHAR_SLOT_FACE:
        CompositeDataGetFiles(sex ? CR_CONTEXT_KIND_FACE_1 : CR_CONTEXT_KIND_FACE_0, race, profession, &count);
        break;
    case CHAR_SLOT_HAIR_STYLE:
        CompositeDataGetFiles(sex ? CR_CONTEXT_KIND_STYLE_1 : CR_CONTEXT_KIND_STYLE_0, race, profession, &count);
        break;
    case CHAR_SLOT_HAIR_COLOR:
        ConstColorHairGet(race, sex, profession, &count);
        break;
    case CHAR_SLOT_SKIN_COLOR:
        ConstColorSkinGet(race, sex, profession, &count);
        break;
    default:
        break;
    }
    // Chapters after the first map a choice through the chapter's table:
    // choices beyond it have no value.
    if (race > 0 && property != CHAR_SLOT_FACE && count) {
        // Faces are left out because their value is an offset and needs no table entry. If 12 hair
        // colours exist but the table maps 9, the picker offers choices 0 to 8. The sex matters
        // here just for hair styles; the colour tables are asked with 0.
        const unsigned mapped = ConstCharGetAppearanceCount(property, race, profession,
                                                            property == CHAR_SLOT_HAIR_STYLE ? sex : 0);
        if (count > mapped)
            count = mapped;
    }
    return count;
}

unsigned CrAppearanceValueToChoice(unsigned property, unsigned value, unsigned race, unsigned sex,
                                   unsigned profession) {
    if (race == 0)
        return value;
    switch (property) {
    case CHAR_SLOT_FACE: {
        // Undoes the face offset of CrAppearanceChoiceToValue: with 5 and 4 faces in the earlier
        // chapters, value 11 at index 2 is choice 2. The test keeps a value below the offset from
        // wrapping round to a huge unsigned number.
        unsigned before = ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 0, profession, sex);
        if (race > 1)
            before += ConstCharGetAppearanceCount(CHAR_SLOT_FACE, 1, profession, sex);
        return value >= before ? value - before : value;
    }
    case CHAR_SLOT_HAIR_STYLE:
    case CHAR_SLOT_HAIR_COLOR:
    case CHAR_SLOT_SKIN_COLOR: {
        // The mapping has no inverse table, so each choice is mapped forward until one gives the
        // value. If two choices map to the same value, the lower one is returned, so a picker may
        // show a different choice from the one made.
        const unsigned count = CrAppearanceChoiceCount(property, race, sex, profession);
        for (unsigned choice = 0; choice < count; ++choice)
            if (CrAppearanceChoiceToValue(property, choice, race, sex, profession) == value)
                return choice;
        return value;
    }
    default:
        return value;
    }
}

// ---- creation ----

CharCreateContext::CharCreateContext(unsigned sceneFrame)
    : m_appearance(),
      m_nameValid(false),
      m_created(false),
      m_netRequestPending(false),
      m_flags(0),
      m_chapterIndex(0),
      m_sceneFrame(sceneFrame),
      m_sex(0),
      m_state(CR_CONTEXT_STATE_NONE),
      m_slotItems(),
      m_slotColors(),
      m_changedSlots(0),
      m_awaitingSlots(0),
      m_deferredSlots(0),
      m_lastSlotRequest(0),
      m_chapter(0),
      m_profession(1),
      m_lastProfessionChange(0),
      m_pendingProfession(CHAR_CREATE_PROFESSION_NONE) {
    PrefSetFlag(CR_PREF_FLAG_CREATING, 1);
    PrefSetFlag(CR_PREF_FLAG_15, 0);
    PrefSetFlag(CR_PREF_FLAG_16, 0);
    // The text system is told the sex as soon as it is drawn; SetSex repeats this for later
    // changes so that the two stay in step.
    m_sex = RandUnsigned() & 1;
    TextSetFixupParam(m_sex);
    // Every combination gets its own random word up front, so changing chapter, sex or profession
    // later just selects another word. Mind the order: the array is indexed race, sex, profession,
    // but RandomAppearance takes race, profession, sex.
    for (unsigned race = 0; race < CHAR_CREATE_CHAPTERS; ++race)
        for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession)
            for (unsigned sex = 0; sex < CHAR_CREATE_SEXES; ++sex)
                m_appearance[race][sex][profession] = RandomAppearance(race, profession, sex);
    // One colour is drawn and given to all slots, so the outfit starts out uniform. An empty
    // colour list gives 0 and avoids a remainder by zero.
    unsigned colors = CrContextSlotColorCount();
    unsigned color = colors ? ConstItemColorGetSlotColor(RandUnsigned() % colors) : 0;
    for (SlotColor& slot : m_slotColors)
        slot.color = color;
}

uint32_t CharCreateContext::RandomAppearance(unsigned race, unsigned profession, unsigned sex) const {
    // The four counts are gathered first, and nothing is drawn until each is known to be above
    // zero. Faces and styles are drawn from all their files, the two colours just from the choices
    // that CrContextEligible lets through.
    unsigned faces = 0;
    unsigned styles = 0;
    CompositeDataGetFiles(sex ? CR_CONTEXT_KIND_FACE_1 : CR_CONTEXT_KIND_FACE_0, race, profession, &faces);
    CompositeDataGetFiles(sex ? CR_CONTEXT_KIND_STYLE_1 : CR_CONTEXT_KIND_STYLE_0, race, profession, &styles);
    unsigned hairCount = 0;
    unsigned skinCount = 0;
    ConstColorHairGet(race, sex, profession, &hairCount);
    ConstColorSkinGet(race, sex, profession, &skinCount);
    unsigned hair[64];
    unsigned skin[64];
    unsigned hairEligible = CrContextEligible(ConstColorHairGetFlags, hairCount, hair, 64);
    unsigned skinEligible = CrContextEligible(ConstColorSkinGetFlags, skinCount, skin, 64);
    // An empty list would mean a remainder by zero below, so the combination gets the word 0
    // instead.
    if (!faces || !styles || !hairEligible || !skinEligible)
        return 0;
    unsigned face = CrAppearanceChoiceToValue(CHAR_SLOT_FACE, RandUnsigned() % faces, race, sex, profession);
    unsigned style =
        CrAppearanceChoiceToValue(CHAR_SLOT_HAIR_STYLE, RandUnsigned() % styles, race, sex, profession);
    // The draw picks a position in the eligible list, and the entry there is the real choice. With
    // eligible choices 0, 2 and 5, a draw of 1 gives choice 2, which is then mapped to its stored
    // value.
    unsigned hairColor = CrAppearanceChoiceToValue(CHAR_SLOT_HAIR_COLOR, hair[RandUnsigned() % hairEligible],
                                                   race, sex, profession);
    unsigned skinColor = CrAppearanceChoiceToValue(CHAR_SLOT_SKIN_COLOR, skin[RandUnsigned() % skinEligible],
                                                   race, sex, profession);
    // Gives -8 to 7, the range of a signed 4-bit field. A draw of 5 gives -3, which is packed as
    // 13 and which CrAppearanceGet turns back into -3.
    int height = (int)(RandUnsigned() & 15) - 8;
    return CharDataAppearancePack(CHAR_SLOT_HEIGHT, (uint32_t)height) |
           CharDataAppearancePack(CHAR_SLOT_SKIN_COLOR, skinColor) |
           CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, hairColor) |
           CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, style) | CharDataAppearancePack(CHAR_SLOT_FACE, face) |
           CharDataAppearancePack(CHAR_SLOT_RACE, race) | CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) |
           CharDataAppearancePack(CHAR_SLOT_SEX, sex);
}

// ---- appearance ----

uint32_t& CharCreateContext::CurrentWord() {
    // The three current selections pick the word, so choices made for one combination are still
    // there when the player returns to it. The indices need no check here because the setters
    // check their ranges before storing them.
    return m_appearance[m_chapterIndex][m_sex][m_profession];
}

uint32_t CharCreateContext::GetAppearance() const {
    return m_appearance[m_chapterIndex][m_sex][m_profession];
}

uint32_t CharCreateContext::GetAppearanceForSex(unsigned sex) const {
    if (!(sex < CHAR_CREATE_SEXES)) {
        AssertFail("sex < CHAR_CREATE_SEXES", __FILE__, __LINE__);
        return 0;
    }
    return m_appearance[m_chapterIndex][sex][m_profession];
}

int32_t CharCreateContext::GetAppearanceProperty(unsigned property) const {
    if (!(property < CHAR_APPEARANCES)) {
        AssertFail("property < CHAR_APPEARANCES", __FILE__, __LINE__);
        return 0;
    }
    return CrAppearanceGet(property, GetAppearance());
}

void CharCreateContext::SetAppearanceProperty(unsigned property, unsigned choice) {
    if (!(property < CHAR_APPEARANCES)) {
        AssertFail("property < CHAR_APPEARANCES", __FILE__, __LINE__);
        return;
    }
    if (property == CHAR_APPEARANCE_PROFESSION) {
        AssertFail("property != CHAR_APPEARANCE_PROFESSION", __FILE__, __LINE__);
        return;
    }
    if (property == CHAR_APPEARANCE_SEX) {
        AssertFail("property != CHAR_APPEARANCE_SEX", __FILE__, __LINE__);
        return;
    }
    if (property == CHAR_APPEARANCE_RACE) {
        AssertFail("property != CHAR_APPEARANCE_RACE", __FILE__, __LINE__);
        return;
    }
    // The race comes from the word itself, which SetChapter keeps equal to the chapter index; the
    // choice is mapped with it before it is stored.
    uint32_t& word = CurrentWord();
    unsigned race = CharDataAppearanceGet(CHAR_SLOT_RACE, word);
    unsigned value = CrAppearanceChoiceToValue(property, choice, race, m_sex, m_profession);
    // Packing all ones gives the mask of the property's field. The old bits are cleared before the
    // new ones are merged in; otherwise changing 5 to 2 would leave 7.
    uint32_t updated = (word & ~CharDataAppearancePack(property, 0xFFFFFFFFu)) |
                       CharDataAppearancePack(property, value);
    // Picking the current choice again sends no broadcast, so pages that react to
    // CR_MSG_APPEARANCE do no needless work.
    if (updated == word)
        return;
    word = updated;
    FrameBroadcastMessage(CR_MSG_APPEARANCE, property, 0);
}

// ---- sex, chapter, profession ----

void CharCreateContext::SetSex(unsigned sex) {
    if (!(sex < CHAR_CREATE_SEXES)) {
        AssertFail("sex < CHAR_CREATE_SEXES", __FILE__, __LINE__);
        return;
    }
    if (sex == m_sex)
        return;
    // This selects the other sex's word and leaves both words as they were. m_sex and the text
    // parameter are set before the broadcast, so its receivers read the new sex. No server request
    // is made.
    m_sex = sex;
    TextSetFixupParam(sex);
    FrameBroadcastMessage(CR_MSG_SEX, 0, 0);
}

void CharCreateContext::SetChapter(unsigned chapter) {
    if (chapter > CHAR_CREATE_CHAPTERS) {
        AssertFail("chapter != CHAPTER_4", __FILE__, __LINE__);
        return;
    }
    // The ready answer must be taken before the first change below, since BroadcastReadyIfChanged
    // compares it with the answer at the end.
    bool before = IsReady();
    m_chapter = chapter;
    // Chapters 1 to 3 become indices 0 to 2. Chapter 0 means none is chosen; the index then keeps
    // its last value, so the appearance functions still have a word to work on.
    if (chapter)
        m_chapterIndex = chapter - 1;
    uint32_t& word = CurrentWord();
    word = (word & ~CharDataAppearancePack(CHAR_SLOT_RACE, 0xFFFFFFFFu)) |
           CharDataAppearancePack(CHAR_SLOT_RACE, m_chapterIndex);
    if (chapter) {
        // A profession of the first chapter or of the new one stays; no
        // profession is of chapter 1 in the tables (0 means every chapter),
        // so the others fall back to 1 here and the profession page
        // selects profession 1's card when it rebuilds.
        unsigned profChapter = ConstCharGetProfessionChapter(m_profession);
        unsigned profession = (profChapter == 1 || profChapter == chapter) ? m_profession : 1;
        // A request in flight forces a wait, because StartRequest asserts on a second one. Unlike
        // SetProfession, a chapter change does not look at the 50 ms delay when nothing is in
        // flight.
        if (m_created || m_netRequestPending) {
            m_pendingProfession = profession;
            m_lastProfessionChange = TimeGetMs();
        } else {
            ApplyProfession(profession);
        }
    } else {
        // With no chapter there is nothing to ask the server for, so a waiting profession is
        // dropped. Left in place, it would hold IsReady at false until Poll sent it.
        m_pendingProfession = CHAR_CREATE_PROFESSION_NONE;
    }
    BroadcastReadyIfChanged(before);
    FrameBroadcastMessage(CR_MSG_CHAPTER, chapter, 0);
}

bool CharCreateContext::IsProfessionAllowed(unsigned profession) const {
    // A table chapter of 0 marks a profession open to every chapter. While no chapter is chosen,
    // m_chapter is 0 and just those professions pass.
    unsigned chapter = ConstCharGetProfessionChapter(profession);
    return chapter == 0 || chapter == m_chapter;
}

void CharCreateContext::SetProfession(unsigned profession) {
    if (!(profession < CHAR_PROFESSIONS)) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return;
    }
    bool before = IsReady();
    // A waiting choice restarts the delay and replaces the one before it, so quick clicks end in
    // one request for the last. After a request at 1000 ms, clicks at 1030 and 1060 both wait, and
    // Poll sends the second at 1110 ms or later.
    if (m_created || m_netRequestPending ||
        !CrContextElapsed(m_lastProfessionChange, CHAR_CREATE_PROFESSION_DELAY_MS)) {
        m_pendingProfession = profession;
        m_lastProfessionChange = TimeGetMs();
    } else {
        ApplyProfession(profession);
    }
    BroadcastReadyIfChanged(before);
}

void CharCreateContext::ApplyProfession(unsigned profession) {
    // Cleared first, or Poll would send the same profession again after the answer. Callers must
    // have made sure that no request is in flight. m_profession does not change here; it follows
    // when the server answers through SetProfessionFromServer.
    m_pendingProfession = CHAR_CREATE_PROFESSION_NONE;
    m_lastProfessionChange = TimeGetMs();
    StartRequest();
    // In PvP mode the server is sent chapter 0 in place of the chosen one.
    CharCliSendTwoValuesB(IsPvp() ? 0 : m_chapter, profession);
    // The dye colours follow the profession request so that the new outfit gets the player's
    // colours. Context slots 7 and 8 have no item slot and are skipped.
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        unsigned itemSlot = s_crContextItemSlot[slot];
        if (itemSlot != ITEM_EQUIP_SLOTS)
            ItemCliSendDyeSlot(itemSlot, m_slotColors[slot].color);
    }
}

void CharCreateContext::SetProfessionFromServer(unsigned profession) {
    if (!(profession < CHAR_PROFESSIONS)) {
        LogMsg(LOG_SEVERITY_WARNING, "CrContext: the server set profession %u, ignored", profession);
        // The answer is unusable but still ends the request; otherwise m_netRequestPending would
        // stay set and hold back both Poll and the ready rule.
        CrContextEndNetRequest(this);
        return;
    }
    // Stored before the broadcasts, because it also selects the current word: receivers that call
    // GetAppearance must get the new profession's word. The request still counts as in flight
    // during both broadcasts, so a SetProfession call from a receiver is put off and not sent at
    // once.
    m_profession = profession;
    FrameBroadcastMessage(CR_MSG_PROFESSION, 0, 0);
    FrameBroadcastMessage(CR_MSG_APPEARANCE, CHAR_APPEARANCE_PROFESSION, 0);
    CrContextEndNetRequest(this);
    if (m_state == CREATE_STATE_PROFESSION)
        SetProfessionMusic();
}

void CharCreateContext::SetProfessionMusic() const {
    // The index is in range because m_profession starts at 1 and is replaced just after the check
    // in SetProfessionFromServer. Profession 3 selects music state 103.
    SoundSetMusicState(4, s_crContextProfessionMusic[m_profession]);
}

// ---- name, readiness, state ----

bool CharCreateContext::IsReady() const {
    // m_awaitingSlots takes no part: it tells which slots wait for an item, while
    // m_netRequestPending covers the request itself. A new condition here needs a before and after
    // comparison in every method that can change it.
    return m_nameValid && !m_netRequestPending && !m_deferredSlots &&
           m_pendingProfession == CHAR_CREATE_PROFESSION_NONE;
}

void CharCreateContext::BroadcastReadyIfChanged(bool before) const {
    if (IsReady() != before)
        FrameBroadcastMessage(CR_MSG_READY, 0, 0);
}

void CharCreateContext::SetNameValid(bool valid) {
    bool before = IsReady();
    m_nameValid = valid;
    BroadcastReadyIfChanged(before);
}

void CharCreateContext::SetCreated() {
    // From here on, new professions and colours are put aside and Poll sends nothing more. IsReady
    // does not look at this flag, so there is no ready change to announce.
    m_created = true;
}

void CharCreateContext::SetState(unsigned state) {
    if (!(state < CREATE_STATES)) {
        AssertFail("state < CREATE_STATES", __FILE__, __LINE__);
        return;
    }
    if (state == m_state)
        return;
    // Set before the broadcast so that receivers read the new state from GetState.
    m_state = state;
    FrameBroadcastMessage(CR_MSG_STATE, 0, 0);
    if (state == CREATE_STATE_PROFESSION)
        SetProfessionMusic();
}

// ---- flags ----

void CharCreateContext::SetFlags(unsigned bits) {
    // Bits that are already set change nothing and cause no broadcast; several flags can be set in
    // one call with one message.
    unsigned flags = m_flags | bits;
    if (flags == m_flags)
        return;
    m_flags = flags;
    FrameBroadcastMessage(CR_MSG_FLAGS, 0, 0);
}

void CharCreateContext::ClearFlags(unsigned bits) {
    unsigned flags = m_flags & ~bits;
    if (flags == m_flags)
        return;
    m_flags = flags;
    FrameBroadcastMessage(CR_MSG_FLAGS, 0, 0);
}

void CharCreateContext::SetPvpMode(bool on) {
    // The flag and the preference are both set before the return to the chapter page is broadcast,
    // so pages that rebuild on CR_MSG_STATE already see the new mode.
    if (on)
        m_flags |= CR_CONTEXT_FLAG_PVP;
    else
        m_flags &= ~CR_CONTEXT_FLAG_PVP;
    PrefSetFlag(CR_PREF_FLAG_PVP, on ? 1 : 0);
    if (m_state != CREATE_STATE_CHAPTER) {
        m_state = CREATE_STATE_CHAPTER;
        FrameBroadcastMessage(CR_MSG_STATE, 0, 0);
    }
}

// ---- equipment slots ----

unsigned CharCreateContext::GetSlotColor(unsigned slot) const {
    if (!(slot < EQUIPMENT_SLOTS)) {
        AssertFail("slot < EQUIPMENT_SLOTS", __FILE__, __LINE__);
        return 0;
    }
    return m_slotColors[slot].color;
}

void CharCreateContext::SetSlotColor(unsigned slot, unsigned color) {
    if (!(slot < EQUIPMENT_SLOTS)) {
        AssertFail("slot < EQUIPMENT_SLOTS", __FILE__, __LINE__);
        return;
    }
    // Choosing the same colour again costs no request and does not restart the 500 ms delay.
    if (m_slotColors[slot].color == color)
        return;
    bool before = IsReady();
    m_slotColors[slot].color = color;
    m_slotColors[slot].changed = true;
    unsigned bit = 1u << slot;
    // In PvP mode an empty slot has nothing to dye, so the colour is just remembered and any
    // waiting request for the slot is dropped. Outside PvP mode the request is made even when no
    // item is known for the slot.
    if (m_slotItems[slot] || !IsPvp()) {
        // A colour that has to wait restarts the delay: after a request at 1000 ms, a change at
        // 1200 ms is sent at 1700 ms or later. The mask holds one bit per slot and the colour is
        // read when it is sent, so several changes to a slot end in one request with the last
        // colour.
        if (m_created || m_netRequestPending || !CrContextElapsed(m_lastSlotRequest, CHAR_CREATE_SLOT_DELAY_MS)) {
            m_deferredSlots |= bit;
            m_lastSlotRequest = TimeGetMs();
        } else {
            ApplySlotColor(slot);
        }
        m_changedSlots |= bit;
    } else {
        m_deferredSlots &= ~bit;
    }
    BroadcastReadyIfChanged(before);
}

void CharCreateContext::ApplySlotColor(unsigned slot) {
    // The awaiting bit keeps the slot busy until OnItemAdded or OnItemRemoved clears it. The time
    // stamp makes the next slot wait its own 500 ms.
    m_awaitingSlots |= 1u << slot;
    m_lastSlotRequest = TimeGetMs();
    StartRequest();
    unsigned itemSlot = s_crContextItemSlot[slot];
    if (itemSlot != ITEM_EQUIP_SLOTS)
        ItemCliSendDyeSlot(itemSlot, m_slotColors[slot].color);
    m_slotColors[slot].changed = false;
}

bool CharCreateContext::IsSlotBusy(unsigned slot) const {
    if (!(slot < EQUIPMENT_SLOTS)) {
        AssertFail("slot < EQUIPMENT_SLOTS", __FILE__, __LINE__);
        return false;
    }
    // A slot is busy while its colour waits to be sent or its item has yet to arrive. With
    // awaiting 0b100 and deferred 0b010, slots 1 and 2 are busy and slot 0 is not.
    return ((m_awaitingSlots | m_deferredSlots) >> slot) & 1;
}

unsigned CharCreateContext::GetItemEquipSlot(unsigned slot) {
    if (!(slot < EQUIPMENT_SLOTS)) {
        AssertFail("slot < EQUIPMENT_SLOTS", __FILE__, __LINE__);
        return ITEM_EQUIP_SLOTS;
    }
    return s_crContextItemSlot[slot];
}

unsigned CharCreateContext::GetSlotItem(unsigned slot) {
    unsigned itemSlot = GetItemEquipSlot(slot);
    // Reads the local inventory and not m_slotItems, which is why it can be static. It gives 0 for
    // a slot without an item slot and while there is no local inventory.
    if (itemSlot == ITEM_EQUIP_SLOTS || !ItemCliHasLocalInventory())
        return 0;
    unsigned shown = 0;
    return ItemCliGetEquippedItem(ItemCliGetLocalInventoryId(), itemSlot, &shown);
}

void CharCreateContext::OnItemAdded(unsigned item) {
    // The item client announces a replacement's new id whether or not the
    // server defined it; an id the item table does not hold fills no slot
    // (looking up its equipment slot would assert) but still answers the
    // request.
    if (!ItemCliValidate(item)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCreateContext: invalid item id %u added", item);
        CrContextEndNetRequest(this);
        return;
    }
    unsigned itemSlot = ItemCliGetItemEquipSlot(item);
    if (itemSlot != ITEM_EQUIP_SLOTS) {
        for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
            if (s_crContextItemSlot[slot] != itemSlot)
                continue;
            // The item and the busy bit are updated before the broadcast, so a page that redraws
            // the slot sees it filled and no longer awaited. Each item slot appears once in the
            // table, so the search can stop here.
            m_slotItems[slot] = item;
            m_awaitingSlots &= ~(1u << slot);
            FrameBroadcastMessage(CR_MSG_SLOT_ITEM, slot, 0);
            break;
        }
    }
    CrContextEndNetRequest(this);
}

void CharCreateContext::OnItemRemoved(unsigned item) {
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        // 0 marks an empty slot, so without the test for item 0 a removal of 0 would match the
        // first empty slot and announce a change that did not happen.
        if (!item || m_slotItems[slot] != item)
            continue;
        m_slotItems[slot] = 0;
        m_awaitingSlots &= ~(1u << slot);
        FrameBroadcastMessage(CR_MSG_SLOT_ITEM, slot, 0);
        break;
    }
    // Runs even when no slot held the item, since the message still counts as the server's answer.
    CrContextEndNetRequest(this);
}

// ---- server requests ----

// Callers compare the ready rule around the whole operation.
void CharCreateContext::StartRequest() {
    if (m_netRequestPending)
        AssertFail("!m_netRequestPending", __FILE__, __LINE__);
    m_netRequestPending = true;
}

void CharCreateContext::BeginNetRequest() {
    // For requests sent from outside this class. StartRequest alone would block the ready rule
    // without telling the Create button.
    bool before = IsReady();
    StartRequest();
    BroadcastReadyIfChanged(before);
}

void CrContextEndNetRequest(CharCreateContext* context) {
    if (!context)
        return;
    // An answer that comes when nothing is in flight changes nothing and sends no broadcast. The
    // waiting profession and colours are left for the next Poll.
    bool before = context->IsReady();
    context->m_netRequestPending = false;
    context->BroadcastReadyIfChanged(before);
}

void CharCreateContext::Poll() {
    // Waiting work is sent one request at a time, so nothing starts before the last one is
    // answered.
    if (m_created || m_netRequestPending)
        return;
    bool before = IsReady();
    // A waiting profession goes first and holds the colours back even while its own delay runs.
    // Its request carries the colours of all dyeable slots anyway.
    if (m_pendingProfession != CHAR_CREATE_PROFESSION_NONE) {
        if (CrContextElapsed(m_lastProfessionChange, CHAR_CREATE_PROFESSION_DELAY_MS))
            ApplyProfession(m_pendingProfession);
    } else if (m_deferredSlots && CrContextElapsed(m_lastSlotRequest, CHAR_CREATE_SLOT_DELAY_MS)) {
        // Takes the lowest waiting slot; the mask is not 0 here, so the loop ends. A mask of
        // 0b10100 sends slot 2 and leaves 0b10000, and slot 4 follows once the request is answered
        // and 500 ms have passed.
        unsigned slot = 0;
        while (!((m_deferredSlots >> slot) & 1))
            ++slot;
        m_deferredSlots &= ~(1u << slot);
        ApplySlotColor(slot);
    }
    // Going from waiting to in flight leaves IsReady false, so starting a request here is normally
    // silent; the ready message comes when the last one is answered.
    BroadcastReadyIfChanged(before);
}
