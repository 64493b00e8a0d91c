// The main window's two playlist lists, the visible one with the first five
// columns and the hidden working list with all of them: both show one
// snapshot of the working table, replaced on the GUI thread, so painting never
// waits for the engine lock. GUI thread only.
#pragma once

// BindPlaylistLists: both lists show the snapshot from now on, starting from
// nothing shown; called once their columns exist.
void BindPlaylistLists();

// RefreshPlaylistLists: makes both lists show the working table as it is now
// (rows and selection); cheap when nothing changed.
void RefreshPlaylistLists();
