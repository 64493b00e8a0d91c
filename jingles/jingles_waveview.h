// The waveform view in the jingles editor: the editor's controls and its three
// roles handed to the view.
#pragma once

namespace jingles {

// AttachJinglesWaveView: embeds the view in JinglesWindow; called once, after
// the window and its controls exist. The editor has no skip range.
void AttachJinglesWaveView();

}  // namespace jingles
