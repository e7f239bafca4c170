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
    void U(uint32_t value) { Add(std::to_wstring(value)); }
    void F(float value) {
        wchar_t buf[32];
        swprintf(buf, 32, L"%g", (double)value);
        Add(buf);
    }
    void S(const wchar_t* text) { Add(text ? L"\"" + std::wstring(text) + L"\"" : std::wstring(L"null")); }
    void Point(const MapPoint& point) {
        wchar_t buf[64];
        swprintf(buf, 64, L"(%g, %g, %u)", (double)point.x, (double)point.y, point.plane);
        Add(buf);
    }
    void List(const uint32_t* values, uint32_t count) {
        std::wstring text = L"[";
        for (uint32_t i = 0; i < count; ++i)
            text += (i ? L" " : L"") + std::to_wstring(values[i]);
        Add(text + L"]");
    }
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
    void NotBuilt(const char* name) {
        // Log lines hold 1023 characters: long lists are cut short.
        if (m_text.size() > kArgChars) {
            m_text.resize(kArgChars);
            m_text += L"...";
        }
        std::wstring line;
        for (const char* c = name; *c; ++c)
            line += (wchar_t)*c;
        LogMsgW(LOG_SEVERITY_WARNING, L"%ls(%ls): not built", line.c_str(), m_text.c_str());
    }

private:
    static const size_t kArgChars = 900;
    void Add(const std::wstring& piece) {
        if (!m_text.empty())
            m_text += L", ";
        m_text += piece;
    }
    std::wstring m_text;
};

}  // namespace

void CharCliOnViewText(const wchar_t* text) {
    CharArgText a;
    a.S(text);
    a.NotBuilt("CharCliOnViewText");
}

void CharCliOnPartyMemberList(uint32_t value, uint32_t agent) {
    CharArgText a;
    a.U(value);
    a.U(agent);
    a.NotBuilt("CharCliOnPartyMemberList");
}

void CharCliOnViewMessage(const wchar_t* text, const wchar_t* text2, uint32_t value, uint32_t value2) {
    CharArgText a;
    a.S(text);
    a.S(text2);
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnViewMessage");
}

void CharCliOnScriptFloatPair(float value, float value2) {
    CharArgText a;
    a.F(value);
    a.F(value2);
    a.NotBuilt("CharCliOnScriptFloatPair");
}

void CharCliOnViewFloatTriple(float value, float value2, uint32_t agent) {
    CharArgText a;
    a.F(value);
    a.F(value2);
    a.U(agent);
    a.NotBuilt("CharCliOnViewFloatTriple");
}

void CharCliOnFloatPointNotice(float value, float value2, const MapPoint& point) {
    CharArgText a;
    a.F(value);
    a.F(value2);
    a.Point(point);
    a.NotBuilt("CharCliOnFloatPointNotice");
}

void CharCliOnCodedTextPart(const wchar_t* text) {
    CharArgText a;
    a.S(text);
    a.NotBuilt("CharCliOnCodedTextPart");
}

void CharCliOnCodedTextFromPlayer(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnCodedTextFromPlayer");
}

void CharCliOnCodedTextFromAgent(uint32_t agent, uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnCodedTextFromAgent");
}

void CharCliOnCodedTextFromName(uint32_t value, const wchar_t* text, const wchar_t* text2) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.S(text2);
    a.NotBuilt("CharCliOnCodedTextFromName");
}

void CharCliOnCodedTextFromPlayerB(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnCodedTextFromPlayerB");
}



void CharCliOnFlagPoint(const MapPoint& point) {
    CharArgText a;
    a.Point(point);
    a.NotBuilt("CharCliOnFlagPoint");
}

void CharCliOnFileNeeded(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnFileNeeded");
}

void CharCliOnScaledValue(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnScaledValue");
}

void CharCliOnControlledValue(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnControlledValue");
}

void CharCliOnHeroUnlockList(uint32_t value, uint32_t count, const CharHeroUnlockEntry* entries) {
    CharArgText a;
    a.U(value);
    a.U(count);
    a.Entries(entries, count);
    a.NotBuilt("CharCliOnHeroUnlockList");
}

void CharCliOnHint(uint32_t value, const wchar_t* text, uint32_t value2, uint32_t value3, uint32_t value4) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.NotBuilt("CharCliOnHint");
}

void CharCliOnViewValue(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnViewValue");
}

void CharCliOnPlayerUiState(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnPlayerUiState");
}

void CharCliOnStoredValue(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnStoredValue");
}

void CharCliOnDialogText(const CharDialogTextRecord& record) {
    CharArgText a;
    a.U(record.kind); a.S(record.text); a.U(record.value); a.U(record.value2);
    a.NotBuilt("CharCliOnDialogText");
}

void CharCliOnDialogTextPart(const wchar_t* text) {
    CharArgText a;
    a.S(text);
    a.NotBuilt("CharCliOnDialogTextPart");
}

void CharCliOnDialogTextEnd(uint32_t agent) {
    CharArgText a;
    a.U(agent);
    a.NotBuilt("CharCliOnDialogTextEnd");
}

void CharCliOnBitQuery(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnBitQuery");
}

void CharCliOnAgentNotice(const CharAgentNoticeRecord& record) {
    CharArgText a;
    a.U(record.agent); a.U(record.kind); a.U(record.value);
    a.NotBuilt("CharCliOnAgentNotice");
}

void CharCliOnIntListAppend(uint32_t count, const uint32_t* values) {
    CharArgText a;
    a.U(count);
    a.List(values, count);
    a.NotBuilt("CharCliOnIntListAppend");
}

void CharCliOnUnlockItemList(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnUnlockItemList");
}

void CharCliOnTraderQuoteList(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnTraderQuoteList");
}

void CharCliOnMarkerSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3, uint32_t value4,
                        const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.Point(point);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.S(text);
    a.NotBuilt("CharCliOnMarkerSet");
}

void CharCliOnMarkerRemove(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnMarkerRemove");
}

void CharCliOnMarkerValueA(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMarkerValueA");
}

void CharCliOnMarkerValueB(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMarkerValueB");
}

void CharCliOnMinimapDraw(uint32_t value, uint32_t value2, uint32_t count, const CharKnot* knots) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(count);
    a.Knots(knots, count);
    a.NotBuilt("CharCliOnMinimapDraw");
}

void CharCliOnMinimapPing(const CharKnot& knot, uint32_t value) {
    CharArgText a;
    a.Knots(&knot, 1);
    a.U(value);
    a.NotBuilt("CharCliOnMinimapPing");
}

void CharCliOnKeyValue(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnKeyValue");
}

void CharCliOnProgressBits(uint32_t bytes, const uint32_t* values, uint32_t bytes2, const uint32_t* values2,
                           uint32_t bytes3, const uint32_t* values3, uint32_t bytes4, const uint32_t* values4,
                           uint32_t bytes5, const uint32_t* values5) {
    CharArgText a;
    a.U(bytes);
    a.List(values, bytes / 4);
    a.U(bytes2);
    a.List(values2, bytes2 / 4);
    a.U(bytes3);
    a.List(values3, bytes3 / 4);
    a.U(bytes4);
    a.List(values4, bytes4 / 4);
    a.U(bytes5);
    a.List(values5, bytes5 / 4);
    a.NotBuilt("CharCliOnProgressBits");
}

void CharCliOnProgressBitPair(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnProgressBitPair");
}

void CharCliOnProgressBit(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnProgressBit");
}

void CharCliOnNamedText(uint32_t agent, const wchar_t* text, uint32_t value, const wchar_t* text2) {
    CharArgText a;
    a.U(agent);
    a.S(text);
    a.U(value);
    a.S(text2);
    a.NotBuilt("CharCliOnNamedText");
}

void CharCliOnAgentText(uint32_t agent, const wchar_t* text) {
    CharArgText a;
    a.U(agent);
    a.S(text);
    a.NotBuilt("CharCliOnAgentText");
}

void CharCliOnMapReset() {
    CharArgText a;
    a.NotBuilt("CharCliOnMapReset");
}

void CharCliOnControlledName(const wchar_t* text) {
    CharArgText a;
    a.S(text);
    a.NotBuilt("CharCliOnControlledName");
}

void CharCliOnPrefBlob(uint32_t count, const uint8_t* data) {
    CharArgText a;
    a.U(count);
    a.Bytes(data, count);
    a.NotBuilt("CharCliOnPrefBlob");
}

void CharCliOnStatusNotice() {
    CharArgText a;
    a.NotBuilt("CharCliOnStatusNotice");
}

void CharCliOnValueTextAdd(const wchar_t* text, uint32_t value) {
    CharArgText a;
    a.S(text);
    a.U(value);
    a.NotBuilt("CharCliOnValueTextAdd");
}

void CharCliOnValueTextClear() {
    CharArgText a;
    a.NotBuilt("CharCliOnValueTextClear");
}

void CharCliOnViewTexts(uint32_t value, uint32_t value2, uint32_t value3, const wchar_t* text, const wchar_t* text2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.S(text);
    a.S(text2);
    a.NotBuilt("CharCliOnViewTexts");
}

void CharCliOnMerchantOpen(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMerchantOpen");
}

void CharCliOnMerchantAgent(uint32_t agent) {
    CharArgText a;
    a.U(agent);
    a.NotBuilt("CharCliOnMerchantAgent");
}

void CharCliOnMerchantOpenList(uint32_t value, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.S(text);
    a.NotBuilt("CharCliOnMerchantOpenList");
}

void CharCliOnMerchantValue(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMerchantValue");
}

void CharCliOnMerchantOpenData(uint32_t value, uint32_t value2, uint32_t count, const uint32_t* values) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(count);
    a.List(values, count);
    a.NotBuilt("CharCliOnMerchantOpenData");
}

void CharCliOnMerchantOpenPair(uint32_t value, uint32_t value2, uint32_t value3) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.NotBuilt("CharCliOnMerchantOpenPair");
}

void CharCliOnMerchantOpenByte(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMerchantOpenByte");
}

void CharCliOnMerchantOpenFloat(uint32_t value, float value2) {
    CharArgText a;
    a.U(value);
    a.F(value2);
    a.NotBuilt("CharCliOnMerchantOpenFloat");
}

void CharCliOnMerchantOpenFlagged(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnMerchantOpenFlagged");
}

void CharCliOnMerchantCode(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnMerchantCode");
}

void CharCliOnMerchantOpenTyped(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.U(value4);
    a.NotBuilt("CharCliOnMerchantOpenTyped");
}

void CharCliOnMerchantService(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnMerchantService");
}

void CharCliOnIntListPairs() {
    CharArgText a;
    a.NotBuilt("CharCliOnIntListPairs");
}

void CharCliOnIntList2Append(uint32_t count, const uint32_t* values) {
    CharArgText a;
    a.U(count);
    a.List(values, count);
    a.NotBuilt("CharCliOnIntList2Append");
}

void CharCliOnSkillTemplatePrefs(uint32_t agent, uint32_t value) {
    CharArgText a;
    a.U(agent);
    a.U(value);
    a.NotBuilt("CharCliOnSkillTemplatePrefs");
}

void CharCliOnIntListAppendTo(uint32_t second, uint32_t count, const uint32_t* values) {
    CharArgText a;
    a.U(second);
    a.U(count);
    a.List(values, count);
    a.NotBuilt("CharCliOnIntListAppendTo");
}

void CharCliOnUnlockSkillList(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnUnlockSkillList");
}

void CharCliOnFactionValueA(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnFactionValueA");
}

void CharCliOnFactionValueB(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnFactionValueB");
}

void CharCliOnFactionValueC(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnFactionValueC");
}

void CharCliOnFactionValueD(uint32_t value) {
    CharArgText a;
    a.U(value);
    a.NotBuilt("CharCliOnFactionValueD");
}

void CharCliOnVisibilityFlags(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnVisibilityFlags");
}

void CharCliOnTitleTierSet(uint32_t value, const uint32_t* pair, const wchar_t* text) {
    CharArgText a;
    a.U(value);
    a.List(pair, 2);
    a.S(text);
    a.NotBuilt("CharCliOnTitleTierSet");
}

void CharCliOnPlayerTitle(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnPlayerTitle");
}

void CharCliOnTitleValue(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnTitleValue");
}

void CharCliOnTitleSet(uint32_t value, const uint32_t* record, const wchar_t* text, const wchar_t* text2) {
    CharArgText a;
    a.U(value);
    a.List(record, 8);
    a.S(text);
    a.S(text2);
    a.NotBuilt("CharCliOnTitleSet");
}

void CharCliOnTraderValue(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnTraderValue");
}


void CharCliOnMapTagBitsB(uint32_t bytes, const uint32_t* values) {
    CharArgText a;
    a.U(bytes);
    a.List(values, bytes / 4);
    a.NotBuilt("CharCliOnMapTagBitsB");
}

void CharCliOnMapTagBitB(uint32_t value, uint32_t value2, uint32_t value3) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.U(value3);
    a.NotBuilt("CharCliOnMapTagBitB");
}

void CharCliOnEffectsValues(uint32_t value, uint32_t value2) {
    CharArgText a;
    a.U(value);
    a.U(value2);
    a.NotBuilt("CharCliOnEffectsValues");
}

void CharCliOnNamedValue(const wchar_t* text, uint32_t value) {
    CharArgText a;
    a.S(text);
    a.U(value);
    a.NotBuilt("CharCliOnNamedValue");
}
