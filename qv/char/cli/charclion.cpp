// Character message handlers not built yet: each logs its name and
// arguments with "not built" and changes nothing.  The handlers move to the
// files of the records they feed as those are built.
#include "qv/char/cli/charclion.h"

#include <stdio.h>

#include <string>

#include "base/rtl/log.h"

namespace {

// The argument list of a handler call as text.
class CharArgText {
public:
    // Values appear in decimal, so a flag word such as 0x100 shows up in the log as 256.
    void U(uint32_t value) { Add(std::to_wstring(value)); }
    // %g keeps six significant digits: 1234567 is logged as 1.23457e+06, so values close together
    // can look equal. The size given to swprintf counts characters, not bytes.
    void F(float value) {
        wchar_t buf[32];
        swprintf(buf, 32, L"%g", (double)value);
        Add(buf);
    }
    // A null pointer becomes the bare word null, since building a wstring from it would be
    // undefined. The quotes tell an empty text from a null one; quotes inside the text are not
    // escaped.
    void S(const wchar_t* text) { Add(text ? L"\"" + std::wstring(text) + L"\"" : std::wstring(L"null")); }
    // The parentheses keep a point readable as one argument although it contains commas, as in
    // (100, -50.5, 0).
    void Point(const MapPoint& point) {
        wchar_t buf[64];
        swprintf(buf, 64, L"(%g, %g, %u)", (double)point.x, (double)point.y, point.plane);
        Add(buf);
    }
    // Spaces separate the items so that commas still mark the next argument: 4 and 9 give [4 9]. A
    // count of 0 gives [] without reading values; otherwise the caller must supply count readable
    // words.
    void List(const uint32_t* values, uint32_t count) {
        std::wstring text = L"[";
        for (uint32_t i = 0; i < count; ++i)
            text += (i ? L" " : L"") + std::to_wstring(values[i]);
        Add(text + L"]");
    }
    // Written like a point, with commas inside parentheses: 1, 0.5 and 0 give (1, 0.5, 0). The
    // caller must supply count readable floats.
    void Floats(const float* values, unsigned count) {
        std::wstring text = L"(";
        for (unsigned i = 0; i < count; ++i) {
            wchar_t buf[32];
            swprintf(buf, 32, L"%g", (double)values[i]);
            text += (i ? L", " : L"") + std::wstring(buf);
        }
        Add(text + L")");
    }
    void Bytes(const uint8_t* bytes, uint32_t count) {
        std::wstring text = L"<";
        for (uint32_t i = 0; i < count; ++i) {
            wchar_t buf[4];
            swprintf(buf, 4, L"%02X", bytes[i]);
            text += buf;
        }
        Add(text + L">");
    }
    void Knots(const CharKnot* knots, uint32_t count) {
        std::wstring text = L"[";
        for (uint32_t i = 0; i < count; ++i)
            text += (i ? L" " : L"") + std::to_wstring(knots[i].x) + L"," + std::to_wstring(knots[i].y);
        Add(text + L"]");
    }
    void Entries(const CharHeroUnlockEntry* entries, uint32_t count) {
        std::wstring text = L"[";
        for (uint32_t i = 0; i < count; ++i) {
            text += i ? L" {" : L"{";
            for (unsigned w = 0; w < CHAR_HERO_UNLOCK_ENTRY_WORDS; ++w)
                text += (w ? L"," : L"") + std::to_wstring(entries[i].words[w]);
            text += L"}";
        }
        Add(text + L"]");
    }
    // Last call on the object: it may shorten m_text in place, so arguments added afterwards would
    // follow the cut mark.
    void NotBuilt(const char* name) {
        // Log lines hold 1023 characters: long lists are cut short.
        if (m_text.size() > kArgChars) {
            // The cut applies to the joined text, so the trailing arguments are lost first. At
            // most 903 characters remain; with the longest handler name here (32) and the 13 fixed
            // characters the message reaches 948, below the limit of 1023.
            m_text.resize(kArgChars);
            m_text += L"...";
        }
        std::wstring line;
        // Widening character by character is enough because the handler names are plain ASCII
        // literals.
        for (const char* c = name; *c; ++c)
            line += (wchar_t)*c;
        // Name and arguments are passed as %ls parameters, so a percent sign in a message text is
        // printed and not read as a format.
        LogMsgW(LOG_SEVERITY_WARNING, L"%ls(%ls): not built", line.c_str(), m_text.c_str());
    }

private:
    static const size_t kArgChars = 900;
    // An empty m_text marks the first argument, which gets no comma before it. This works because
    // the pieces are never empty themselves: even an empty text arrives as two quotes.
    void Add(const std::wstring& piece) {
        if (!m_text.empty())
            m_text += L", ";
        m_text += piece;
    }
    // Grows in call order, so a handler has to add its arguments in the order of its parameters
    // for the log line to read like the call.
    std::wstring m_text;
};

}  // namespace

// The pattern of the handlers below: a fresh CharArgText, one call per argument, then NotBuilt.
// With the text abc and the values 1 to 6 the log shows CharCliOnAcctNameDataCreate("abc", 1, 2,
// 3, 4, 5, 6): not built.
void CharCliOnAcctNameDataCreate(const wchar_t* text, uint32_t value, uint32_t value2, uint32_t value3,
                                 uint32_t value4, uint32_t value5, uint32_t value6) {
    CharArgText a;
    a.S(text);
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.U(value5);
    a.U(value6);
    a.NotBuilt("CharCliOnAcctNameDataCreate");
}

void CharCliOnAcctNameDataName(const wchar_t* text) {
    CharArgText a;
    a.S(text);
    // The name is a literal, not derived from the function, so renaming a handler means changing
    // both.
    a.NotBuilt("CharCliOnAcctNameDataName");
}

// Takes the same six integers as CharCliOnAcctNameDataCreate, without the text.
void CharCliOnAcctNameDataValues(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5,
                                 uint32_t value6) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.U(value5);
    a.U(value6);
    a.NotBuilt("CharCliOnAcctNameDataValues");
}

// The two values must go through F: U would convert them to integers and log 0.75 as 0.
void CharCliOnSpeedModifier(uint32_t agent, float value, float value2) {
    CharArgText a;
    a.U(agent);
    a.F(value);
    a.F(value2);
    a.NotBuilt("CharCliOnSpeedModifier");
}

// No CharClientBase is touched here; an object leaves charList through its destructor.
void CharCliOnAgentRemove(uint32_t agent) {
    CharArgText a;
    a.U(agent);
    a.NotBuilt("CharCliOnAgentRemove");
}

void CharCliOnEmblemShown(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnEmblemShown");
}

// Each of the three texts may be null on its own. Null still prints a word, so the arguments after
// it keep their positions.
void CharCliOnChallengeSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3,
                           const wchar_t* text, const wchar_t* text2, const wchar_t* text3, uint32_t value4) {
    CharArgText a;
    a.U(value);
    a.Point(point);
    a.U(value2);
    a.U(value3);
    a.S(text);
    a.S(text2);
    a.S(text3);
    a.U(value4);
    a.NotBuilt("CharCliOnChallengeSet");
}

void CharCliOnChallengeDone(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnChallengeDone");
}

void CharCliOnMapTagBits(uint32_t bytes, const uint32_t* values) {
    CharArgText a;
    a.U(bytes);
    // The size arrives in bytes and the list is read in whole 32-bit words: 12 bytes give 3 words,
    // and 14 bytes also give 3 because the division drops the remainder.
    a.List(values, bytes / 4);
    a.NotBuilt("CharCliOnMapTagBits");
}

void CharCliOnChallengeRewards(uint32_t value, const wchar_t* text, const wchar_t* text2) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.S(text2);
    a.NotBuilt("CharCliOnChallengeRewards");
}

// Shares its argument shape with CharCliOnChallengeMove and CharCliOnChallengeCurrent, so the
// logged name is what tells the three apart.
void CharCliOnChallengePosition(uint32_t value, const MapPoint& point, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.Point(point);
    a.U(value2);
    a.NotBuilt("CharCliOnChallengePosition");
}

void CharCliOnCompletionNotice(uint32_t value, uint32_t value2, uint32_t value3) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.NotBuilt("CharCliOnCompletionNotice");
}

// Unlike CharCliOnChallengeSet this carries no point, and its second integer comes before the
// texts.
void CharCliOnChallengeAdd(uint32_t value, uint32_t value2, const wchar_t* text, const wchar_t* text2,
                           const wchar_t* text3, uint32_t value3) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.S(text);
    a.S(text2);
    a.S(text3);
    a.U(value3);
    a.NotBuilt("CharCliOnChallengeAdd");
}

void CharCliOnChallengeMove(uint32_t value, const MapPoint& point, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.Point(point);
    a.U(value2);
    a.NotBuilt("CharCliOnChallengeMove");
}

void CharCliOnChallengeRemove(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnChallengeRemove");
}

void CharCliOnChallengeCurrent(uint32_t value, const MapPoint& point, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.Point(point);
    a.U(value2);
    a.NotBuilt("CharCliOnChallengeCurrent");
}

// Carries one text where CharCliOnChallengeRewards carries two.
void CharCliOnChallengeRewardMore(uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnChallengeRewardMore");
}

void CharCliOnMonsterClass(uint32_t index, const uint32_t* record, const wchar_t* name) {
    CharArgText a;
    a.U(index);
    // The record has no count parameter: eight words are read whatever the caller passes, so it
    // must point to at least that many.
    a.List(record, 8);
    a.S(name);
    a.NotBuilt("CharCliOnMonsterClass");
}

void CharCliOnMonsterClassComposite(uint32_t agent, uint32_t count, const uint32_t* compositeIds) {
    CharArgText a;
    a.U(agent);
    // The count is logged ahead of the list, so it survives when a long list is cut at 900
    // characters.
    a.U(count);
    a.List(compositeIds, count);
    a.NotBuilt("CharCliOnMonsterClassComposite");
}

void CharCliOnPlayerName(uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnPlayerName");
}

// Adds no entry to context->players, the list from which ObserverRecompute takes its teams. As
// with the monster class, record must hold eight words.
void CharCliOnPlayerAdd(uint32_t playerId, uint32_t agent, const uint32_t* record, const wchar_t* name) {
    CharArgText a;
    a.U(playerId);
    a.U(agent);
    a.List(record, 8);
    a.S(name);
    a.NotBuilt("CharCliOnPlayerAdd");
}

// Like the add, this leaves context->players as it is.
void CharCliOnPlayerRemove(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnPlayerRemove");
}

void CharCliOnTriggerNotify(uint32_t agent, uint32_t agent2, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(agent2);
    a.U(value);
    a.NotBuilt("CharCliOnTriggerNotify");
}



// Has the same three integers as CharCliOnCompletionNotice; the suffix in the logged name
// separates them.
void CharCliOnCompletionNoticeB(uint32_t value, uint32_t value2, uint32_t value3) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.NotBuilt("CharCliOnCompletionNoticeB");
}

void CharCliOnEquipPair(uint32_t agent, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnEquipPair");
}

// After the agent come nine values, as many as CHAR_EQUIP_SLOTS. They are logged as received and
// are not stored in the m_equip of the agent's object.
void CharCliOnEquipAll(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4,
                       uint32_t value5, uint32_t value6, uint32_t value7, uint32_t value8, uint32_t value9) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.U(value5);
    a.U(value6);
    a.U(value7);
    a.U(value8);
    a.U(value9);
    a.NotBuilt("CharCliOnEquipAll");
}

// Has the same shape as CharCliOnEquipPair, so again the name in the log is the distinction.
void CharCliOnEquipSlot(uint32_t agent, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnEquipSlot");
}

void CharCliOnListedAgentAdd(uint32_t agent) {
    CharArgText a;
    a.U(agent);
    a.NotBuilt("CharCliOnListedAgentAdd");
}

void CharCliOnMannequinSetup(uint32_t index, uint32_t value, uint32_t value2, const uint32_t* values,
                             const uint32_t* shorts, const uint32_t* bytes) {
    CharArgText a;
    a.U(index);
    a.U(value);
    a.U(value2);
    // Each of the three arrays must hold five elements. Despite their names, shorts and bytes are
    // arrays of 32-bit words here and are read as such.
    a.List(values, 5);
    a.List(shorts, 5);
    a.List(bytes, 5);
    a.NotBuilt("CharCliOnMannequinSetup");
}

void CharCliOnMannequinRemove(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnMannequinRemove");
}

void CharCliOnMannequinValue(uint32_t value, const float* vec, const float* vec2) {
    CharArgText a;
    a.U(value);
    // The first vector is read as three floats and the second as two; neither length is passed in,
    // so the caller has to match them.
    a.Floats(vec, 3);
    a.Floats(vec2, 2);
    a.NotBuilt("CharCliOnMannequinValue");
}

// The longest of the three completion notices, with five integers where the other two have three.
void CharCliOnCompletionNoticeC(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.U(value5);
    a.NotBuilt("CharCliOnCompletionNoticeC");
}

// Logs a text for the records, while CharCliOnCompletionRecord logs four integers for a single
// one.
void CharCliOnCompletionRecords(uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnCompletionRecords");
}

void CharCliOnCompletionRecord(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.NotBuilt("CharCliOnCompletionRecord");
}

void CharCliOnAgentAppearance(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnAgentAppearance");
}

void CharCliOnAgentName(uint32_t agent, const wchar_t* text) {
    CharArgText a;
    a.U(agent);
    a.S(text);
    a.NotBuilt("CharCliOnAgentName");
}

// Both values are floats and keep their fraction in the log, unlike the integers of
// CharCliOnAgentProfessions.
void CharCliOnAgentStatPair(uint32_t agent, float value, float value2) {
    CharArgText a;
    a.U(agent);
    a.F(value);
    a.F(value2);
    a.NotBuilt("CharCliOnAgentStatPair");
}

// Counterpart of CharCliOnAgentFloat: type, agent and source come in the same order, and only the
// last argument differs in kind. The type number is logged without being checked.
void CharCliOnAgentValue(uint32_t type, uint32_t agent, uint32_t source, uint32_t value) {
    CharArgText a;
    a.U(type);
    a.U(agent);
    a.U(source);
    a.U(value);
    a.NotBuilt("CharCliOnAgentValue");
}

// The point comes before the agent here, whereas CharCliOnAgentPointAction has the agent first;
// keep this in mind when comparing log lines.
void CharCliOnPointEffect(const MapPoint& point, uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharArgText a;
    a.Point(point);
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.NotBuilt("CharCliOnPointEffect");
}

// The value goes through F. Passing the same message to the integer handler would lose its
// fraction.
void CharCliOnAgentFloat(uint32_t type, uint32_t agent, uint32_t source, float value) {
    CharArgText a;
    a.U(type);
    a.U(agent);
    a.U(source);
    a.F(value);
    a.NotBuilt("CharCliOnAgentFloat");
}

void CharCliOnAgentPointAction(uint32_t agent, const MapPoint& point, float value, uint32_t value2, uint32_t value3,
                               uint32_t value4) {
    CharArgText a;
    a.U(agent);
    a.Point(point);
    a.F(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.NotBuilt("CharCliOnAgentPointAction");
}

// Stores nothing in the profession records, so what CharCliGetPrimaryProfession returns does not
// change through this call.
void CharCliOnAgentProfessions(uint32_t agent, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnAgentProfessions");
}

void CharCliOnAgentPairAction(uint32_t agent, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnAgentPairAction");
}

// The position is given by a point, while CharCliOnAgentSound names an agent instead.
void CharCliOnSoundAtPoint(const MapPoint& point, uint32_t value) {
    CharArgText a;
    a.Point(point);
    a.U(value);
    a.NotBuilt("CharCliOnSoundAtPoint");
}

void CharCliOnAgentSound(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnAgentSound");
}

void CharCliOnNpcDisplayAdd(uint32_t agent, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnNpcDisplayAdd");
}

// The first argument is an agent; CharCliOnTargetClear takes two plain values instead.
void CharCliOnTargetSet(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnTargetSet");
}

void CharCliOnTargetClear(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnTargetClear");
}

// Leaves m_classOverride of the agent's object unchanged, where 0 stands for no override.
void CharCliOnAgentClassOverride(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnAgentClassOverride");
}

void CharCliOnPlayerGroupValue(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnPlayerGroupValue");
}

void CharCliOnPlayerLink(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnPlayerLink");
}

// Two integers precede the text here, while CharCliOnKeyedTextSet has one.
void CharCliOnKeyedTextAdd(uint32_t value, uint32_t value2, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.S(text);
    a.NotBuilt("CharCliOnKeyedTextAdd");
}

void CharCliOnKeyedTextFlag(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnKeyedTextFlag");
}

void CharCliOnKeyedTextSet(uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnKeyedTextSet");
}

void CharCliOnAgentState(uint32_t agent) {
    CharArgText a;
    a.U(agent);
    a.NotBuilt("CharCliOnAgentState");
}

void CharCliOnAgentSummaryFlags(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnAgentSummaryFlags");
}

// Takes the same arguments as CharCliOnAgentSummaryFlags, so the Notify suffix is the one
// difference between their log lines.
void CharCliOnAgentSummaryFlagsNotify(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnAgentSummaryFlagsNotify");
}

