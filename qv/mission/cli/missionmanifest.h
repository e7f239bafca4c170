// Map manifest download and the manifest cache of the mission client.
#pragma once

// On leaving the game server: cancels the running manifest download and
// saves the manifest cache.
void MissionManifestCancel();
// On the first successful game connection: the set of every skill image
// file id.
void MissionManifestBuildSkillFileSet();
// On an outpost that is ready: the background manifest requests.
void MissionManifestStartBackground();
