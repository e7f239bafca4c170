// Score chart data of the character client.
#include "qv/char/cli/charcliscore.h"

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"

namespace {

// Clearing the lowest set bit each round makes the loop run once per column named: 0x15 goes 0x15,
// 0x14, 0x10, 0 and gives 3. An empty mask gives 0.
unsigned ScoreMaskBits(uint32_t mask) {
    unsigned bits = 0;
    for (; mask; mask &= mask - 1)
        ++bits;
    return bits;
}

// Two slices with mask 0x5 need 3 * 2 * 2 = 12 words. The callers run this before they touch the
// table, so a refused message leaves the chart as it was.
bool ScoreWordsMatch(const char* operation, uint32_t slices, uint32_t mask, unsigned wordCount) {
    // Widened to 64 bits first, so a large slice count cannot wrap round to a matching number.
    const uint64_t needed = (uint64_t)CHAR_SCORE_CELL_WORDS * slices * ScoreMaskBits(mask);
    if (needed == wordCount)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s (%u slices, mask 0x%X): %u words, %u expected; refused", operation, slices, mask,
           wordCount, (unsigned)needed);
    return false;
}

// Growing the outer vector can move the columns, so a returned reference holds only until the next
// call that grows it.
std::vector<uint32_t>& ScoreColumn(CharScoreTable* table, unsigned column) {
    if (table->columns.size() <= column)
        table->columns.resize(column + 1);
    return table->columns[column];
}

}  // namespace

void ScoreSetHistory(uint32_t slices, uint32_t columnMask, unsigned wordCount, const uint32_t* words) {
    if (slices > CHAR_SCORE_SLICE_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreSetHistory (%u slices): past the limit of %u; refused", slices,
               (unsigned)CHAR_SCORE_SLICE_LIMIT);
        return;
    }
    if (!ScoreWordsMatch("ScoreSetHistory", slices, columnMask, wordCount))
        return;
    CharScoreTable* table = &CharCliGetContext()->scoreTable;
    // Drops the columns that the new mask does not name and releases their storage; assigning
    // alone would leave them from the old chart.
    std::vector<std::vector<uint32_t>>().swap(table->columns);
    const uint32_t* next = words;
    // The words come column by column, lowest bit first. With mask 0x5 and 2 slices, words 0-5 go
    // to column 0 and words 6-11 to column 2.
    for (uint32_t mask = columnMask; mask; mask &= mask - 1) {
        std::vector<uint32_t>& column = ScoreColumn(table, MathLowBitPos(mask));
        column.assign(next, next + CHAR_SCORE_CELL_WORDS * slices);
        next += CHAR_SCORE_CELL_WORDS * slices;
    }
    table->m_timeSliceCount = slices;
}

void ScoreAppendSlice(uint32_t slice, uint32_t columnMask, unsigned wordCount, const uint32_t* words) {
    CharScoreTable* table = &CharCliGetContext()->scoreTable;
    // Slices arrive strictly in order: after a history of 5 slices only slice 5 is taken, so a
    // repeated or skipped one changes nothing.
    if (slice != table->m_timeSliceCount || slice >= CHAR_SCORE_SLICE_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreAppendSlice (slice %u): slice %u expected; refused", slice,
               table->m_timeSliceCount);
        return;
    }
    if (!ScoreWordsMatch("ScoreAppendSlice", 1, columnMask, wordCount))
        return;
    const uint32_t* next = words;
    for (uint32_t mask = columnMask; mask; mask &= mask - 1) {
        std::vector<uint32_t>& column = ScoreColumn(table, MathLowBitPos(mask));
        // A column missing from earlier masks is shorter than the chart; zeros fill the gap so
        // that its cells stay lined up with the slices. First named at slice 2, it grows to 9
        // words, of which 6-8 are then written.
        if (column.size() < CHAR_SCORE_CELL_WORDS * (slice + 1))
            column.resize(CHAR_SCORE_CELL_WORDS * (slice + 1), 0);
        for (unsigned i = 0; i < CHAR_SCORE_CELL_WORDS; ++i)
            column[CHAR_SCORE_CELL_WORDS * slice + i] = *next++;
    }
    ++table->m_timeSliceCount;
}

unsigned CharCliGetScoreEntry(unsigned* cursor) {
    const CharScoreTable& table = CharCliGetContext()->scoreTable;
    for (unsigned column = *cursor; column < table.columns.size(); ++column) {
        // ScoreColumn creates empty columns below the one it is asked for; they hold no cells and
        // are passed over.
        if (table.columns[column].empty())
            continue;
        *cursor = column + 1;
        return column;
    }
    return 0;
}

// Steps through the flat column three words at a time, starting at the word wanted. Values are
// added after what out already holds.
void CharCliGetScoreRow(unsigned column, unsigned word, TArray<uint32_t>* out) {
    const CharScoreTable& table = CharCliGetContext()->scoreTable;
    if (column >= table.columns.size() || word >= CHAR_SCORE_CELL_WORDS)
        return;
    const std::vector<uint32_t>& cells = table.columns[column];
    for (size_t i = word; i < cells.size(); i += CHAR_SCORE_CELL_WORDS)
        out->Add(cells[i]);
}

// ---- message handlers ----

void CharCliOnScoreDataAppend(uint32_t count, const uint32_t* values) {
    TArray<uint32_t>& data = CharCliGetContext()->accumScoreData;
    if (data.Count() + count > CHAR_SCORE_WORD_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnScoreDataAppend (%u values): past the limit of %u words; refused",
               count, (unsigned)CHAR_SCORE_WORD_LIMIT);
        return;
    }
    data.Append(values, count);
}

// Takes the words gathered by CharCliOnScoreDataAppend as the whole chart. They are dropped even
// when refused, or they would be counted into the next message.
void CharCliOnScoreHistory(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    ScoreSetHistory(value, value2, context->accumScoreData.Count(), context->accumScoreData.Ptr());
    FrameBroadcastMessage(CHAR_UI_SCORE_HISTORY, 0, 0);
    context->accumScoreData.Clear();
}

void CharCliOnScoreHistoryUpdate(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    ScoreAppendSlice(value, value2, context->accumScoreData.Count(), context->accumScoreData.Ptr());
    // A local copy whose address is broadcast: a receiver must read it during the call and not
    // keep the pointer.
    uint32_t slices = context->scoreTable.m_timeSliceCount;
    FrameBroadcastMessage(CHAR_UI_SCORE_SLICE, (uintptr_t)&slices, 0);
    context->accumScoreData.SetCount(0);
}
