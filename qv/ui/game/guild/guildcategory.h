// What the guild window's category lists share: the roster's member
// categories and the alliance page's standing categories are collapsible
// groups (a header, an optional invitation editor and note, and the list
// of entries) stacked in a selectable list ordered by the categories'
// frame user values.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    // Children of a category.
    GUILD_CATEGORY_CHILD_HEADER = 0,
    GUILD_CATEGORY_CHILD_EDITOR = 1,
    GUILD_CATEGORY_CHILD_LIST = 2,
    GUILD_CATEGORY_CHILD_NOTE = 3,
    // Child of a category list: the view holding the list of categories.
    GUILD_CATEGORY_LIST_CHILD_VIEW = 0,
    GUILD_CATEGORY_STYLES = 0x300,
    GUILD_CATEGORY_NOTE_FLAGS = 16,
    GUILD_CATEGORY_VIEW_STYLES = 0x20000,
};

// The create parameter a controller's OnCreate receives.
inline void* GuildCreateParam(uintptr_t param) {
    return param ? *reinterpret_cast<void* const*>(param) : nullptr;
}

// The order of the category lists: ascending frame user value.
int GuildCategorySortByUserValue(unsigned itemA, unsigned itemB);
// The category list's view with its selectable list of categories.
unsigned GuildCategoryListCreate(unsigned parent);

// An entry of a category's list answers its size query: the list's width
// and the height of its form (height when it has none).
void GuildEntryMeasure(unsigned frameId, const FrameSizeQuery* query, float height);

// A category's children stacked from the top in the order header, note,
// editor, list; hidden and absent ones take no room.
void GuildCategoryMeasure(unsigned frameId, const FrameSizeQuery* query);
void GuildCategoryLayout(unsigned frameId, const FrameClientChangedRecord* record);
// The header (opened unless the category is collapsed) and the list of
// entries ordered by sort (mouse flags of the list cleared).
void GuildCategoryCreateParts(unsigned frameId, int (*sort)(unsigned, unsigned), bool collapsed);
// Shows or hides the parts below the header and lays the category out.
void GuildCategoryShowParts(unsigned frameId, bool open);
// A child of the note or none: creates, sets or destroys the mark-up note.
void GuildCategorySetNote(unsigned frameId, unsigned textId);
