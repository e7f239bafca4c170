// The character-creation context: everything the player has chosen while
// making a character, shared by the creation frame and all its pages.
//
// It keeps the chapter, profession and sex, the packed appearance word of
// every (chapter index, sex, profession), the dye colour of each equipment
// slot and the creation state.  Every change is announced with one of the
// module-local broadcasts below so the pages, the preview doll and the state
// bar follow.  While the player chooses, the context asks the game server to
// dress the preview character: a chosen profession (rate-limited to one per
// 50 ms) and a chosen dye colour per slot (one per 500 ms, one slot per
// poll).  Only one such request is in flight; the Create button waits for
// the ready rule (name valid, nothing in flight, nothing deferred).
#pragma once
#include <stdint.h>

#include "net/const/itemtype.h"
#include "qv/char/chardata.h"

// Creation states.
enum : unsigned {
    CREATE_STATE_CHAPTER = 0,
    CREATE_STATE_PROFESSION = 1,
    CREATE_STATE_SEX = 2,
    CREATE_STATE_APPEARANCE = 3,
    CREATE_STATE_BODY = 4,
    CREATE_STATE_NAME = 5,
    CREATE_STATES = 6,
};

// Appearance properties: the slots of the appearance word (chardata.h,
// CHAR_SLOT_FACE .. CHAR_SLOT_SKIN_COLOR; CHAR_APPEARANCES of them).

enum : unsigned {
    CHAR_CREATE_CHAPTERS = 3,           // chapter indices 0..2
    CHAR_CREATE_SEXES = 2,
    CHAR_CREATE_PROFESSION_NONE = 11,   // no profession pending
    EQUIPMENT_SLOTS = 9,                // context slots
    CHAR_CREATE_PROFESSION_DELAY_MS = 50,
    CHAR_CREATE_SLOT_DELAY_MS = 500,
};

// Context flags.
enum : unsigned {
    CR_CONTEXT_FLAG_SHOW_HEADGEAR = 0x1,
    CR_CONTEXT_FLAG_PVP = 0x2,
};

// Module-local broadcasts (FrameBroadcastMessage; second parameter 0).
enum : unsigned {
    CR_MSG_APPEARANCE = 0x20000000,     // property 0..7 of the current word changed
    CR_MSG_SEX = 0x20000001,            // the sex changed
    CR_MSG_CHAPTER = 0x20000002,        // chapter: the chapter was set
    CR_MSG_READY = 0x20000003,          // the ready rule changed its answer
    CR_MSG_SLOT_ITEM = 0x20000004,      // context slot: its item arrived, changed or left
    CR_MSG_FLAGS = 0x20000005,          // the flags changed
    CR_MSG_PROFESSION = 0x20000006,     // the profession changed (server answer)
    CR_MSG_STATE = 0x20000008,          // the creation state changed
};

// Preference flags the context sets.
enum : unsigned {
    CR_PREF_FLAG_CREATING = 13,         // set to 1 on creation
    CR_PREF_FLAG_PVP = 14,              // the PvP mode
    CR_PREF_FLAG_15 = 15,               // cleared on creation
    CR_PREF_FLAG_16 = 16,               // cleared on creation
};

// A property's value of a word (the height sign-extended from 4 bits).
int32_t CrAppearanceGet(unsigned property, uint32_t word);

class CharCreateContext {
public:
    explicit CharCreateContext(unsigned sceneFrame);

    // ---- appearance ----
    uint32_t GetAppearance() const;
    uint32_t GetAppearanceForSex(unsigned sex) const;
    int32_t GetAppearanceProperty(unsigned property) const;   // height sign-extended
    // Not for the profession, sex or race (they have their own operations).
    void SetAppearanceProperty(unsigned property, unsigned choice);

    // ---- sex, chapter, profession ----
    void SetSex(unsigned sex);
    unsigned GetSex() const { return m_sex; }
    void SetChapter(unsigned chapter);          // 0 none, 1..3
    unsigned GetChapter() const { return m_chapter; }
    unsigned GetChapterIndex() const { return m_chapterIndex; }
    void SetProfession(unsigned profession);    // the rate-limited request
    unsigned GetProfession() const { return m_profession; }
    bool IsProfessionAllowed(unsigned profession) const;
    void SetProfessionFromServer(unsigned profession);

    // ---- name, readiness, state ----
    void SetNameValid(bool valid);
    bool IsReady() const;
    void SetCreated();
    bool IsCreated() const { return m_created; }
    void SetState(unsigned state);
    unsigned GetState() const { return m_state; }

    // ---- flags ----
    void SetFlags(unsigned bits);
    void ClearFlags(unsigned bits);
    bool TestFlags(unsigned bits) const { return (m_flags & bits) != 0; }
    bool IsPvp() const { return TestFlags(CR_CONTEXT_FLAG_PVP); }
    void SetPvpMode(bool on);

    // ---- equipment slots ----
    unsigned GetSlotColor(unsigned slot) const;
    void SetSlotColor(unsigned slot, unsigned color);
    bool IsSlotBusy(unsigned slot) const;
    // The item client's equipment slot of a context slot (ITEM_EQUIP_SLOTS: none).
    static unsigned GetItemEquipSlot(unsigned slot);
    // The item the local inventory has in the matching equipment slot.
    static unsigned GetSlotItem(unsigned slot);
    void OnItemAdded(unsigned item);
    void OnItemRemoved(unsigned item);

    unsigned GetSceneFrame() const { return m_sceneFrame; }

    // ---- server requests ----
    void BeginNetRequest();
    bool IsNetRequestPending() const { return m_netRequestPending; }
    unsigned GetPendingProfession() const { return m_pendingProfession; }
    unsigned GetDeferredSlots() const { return m_deferredSlots; }
    unsigned GetAwaitingSlots() const { return m_awaitingSlots; }
    // Every frame time step.
    void Poll();

private:
    friend void CrContextEndNetRequest(CharCreateContext* context);

    struct SlotColor {
        uint32_t color;
        bool changed;
    };

    uint32_t& CurrentWord();
    void StartRequest();
    void ApplyProfession(unsigned profession);
    void ApplySlotColor(unsigned slot);
    void SetProfessionMusic() const;
    void BroadcastReadyIfChanged(bool before) const;
    uint32_t RandomAppearance(unsigned race, unsigned profession, unsigned sex) const;

    uint32_t m_appearance[CHAR_CREATE_CHAPTERS][CHAR_CREATE_SEXES][CHAR_PROFESSIONS];
    bool m_nameValid;
    bool m_created;
    bool m_netRequestPending;
    uint32_t m_flags;
    uint32_t m_chapterIndex;
    unsigned m_sceneFrame;
    uint32_t m_sex;
    uint32_t m_state;
    unsigned m_slotItems[EQUIPMENT_SLOTS];
    SlotColor m_slotColors[EQUIPMENT_SLOTS];
    uint32_t m_changedSlots;
    uint32_t m_awaitingSlots;
    uint32_t m_deferredSlots;
    uint32_t m_lastSlotRequest;
    uint32_t m_chapter;
    uint32_t m_profession;
    uint32_t m_lastProfessionChange;
    uint32_t m_pendingProfession;
};

// Ends the request in flight: clears the pending flag and broadcasts
// CR_MSG_READY when the ready rule's answer changed.
void CrContextEndNetRequest(CharCreateContext* context);

// The value stored in the appearance word for a picker's choice: hair style,
// face, hair colour and skin colour of chapters after the first are mapped
// through the character tables; every other case stores the choice itself.
unsigned CrAppearanceChoiceToValue(unsigned property, unsigned choice, unsigned race, unsigned sex,
                                   unsigned profession);
// The reverse: the picker's choice of a stored value.  Face types count
// back the faces of the earlier chapters; hair style, hair colour and skin
// colour of later chapters are the choice whose value matches.  A value
// that matches no choice is taken as the choice itself.
unsigned CrAppearanceValueToChoice(unsigned property, unsigned value, unsigned race, unsigned sex,
                                   unsigned profession);
// How many choices a picker of the property offers for the character
// (composite files of the face and hair style kinds, entries of the hair
// and skin colour tables); 0 for the other properties.
unsigned CrAppearanceChoiceCount(unsigned property, unsigned race, unsigned sex, unsigned profession);
