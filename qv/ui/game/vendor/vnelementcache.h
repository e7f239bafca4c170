// The material cache of the crafter page: for each of the 41 item elements,
// the player's material stacks (items of type 11, element = the item's
// subtype byte) ordered by quantity, smallest first, and their total.
//
// One cache per process, made by the crafter page on create and freed on
// its destroy.  The page feeds it the item client's bag and item messages;
// a total is read in constant time and the stacks are walked smallest
// first without sorting on each request.  Nodes live in one array (node 0
// unused, index 0 meaning none); released nodes are reused before the
// array grows.
#pragma once
#include <stdint.h>

enum : unsigned {
    VN_ELEMENTS = 41,
    VN_ELEMENT_ANY = 41,                // message 78 of the crafter entries: every element
    VN_ELEMENT_ITEM_TYPE = 11,          // material items
    VN_ELEMENT_CACHE_ITEMS = 54,        // items listed when the cache is made
};

// Makes the cache from the player's inventory; false (logged) when one
// exists already: the first stays.
bool VnElementCacheCreate();
void VnElementCacheDestroy();
bool VnElementCacheExists();
// The total quantity held of an element (0 past the elements or without a
// cache).
uint32_t VnElementCacheGetTotal(unsigned element);
// Each answers whether the cache changed; items that are no materials, or
// whose element lies past the table (logged), change nothing.
bool VnElementCacheAddItem(uint32_t item);
bool VnElementCacheRemoveItem(uint32_t item);
bool VnElementCacheUpdateItem(uint32_t item);
// The next item of the element's list, smallest stack first: the cursor
// starts at 0 and becomes the next node index, or -1 after the last; a
// call with -1 answers 0.
uint32_t VnElementCacheEnum(unsigned element, int* cursor);
// The element of a material item; VN_ELEMENTS for any other item.
unsigned VnElementOfItem(uint32_t item);
