// Guild window context: the guild window's state that outlives the window.
// Created, destroyed and reset by the game-UI context.
#pragma once

void GuildContextCreate();
void GuildContextDestroy();
void GuildContextReset();
