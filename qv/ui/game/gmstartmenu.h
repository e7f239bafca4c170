// Start menu of the game view: its items and whether each is offered now.
#pragma once

// Whether start-menu item `item` is enabled in the current map.
bool GmStartMenuIsItemEnabled(unsigned item);
