// The main window's side of a render: the "Save" button with its dialog and
// checks, and the render block of the main loop that runs the render thread
// while the window stays responsive. GUI thread only.
#pragma once

// OnSaveMixButton: "Save" (enabled while the mix is paused): asks for the
// file, checks it and starts the encoder; the render itself runs from the
// next pass of the main loop.
void OnSaveMixButton();
// RunRenderBlock: runs a requested render to its end (main loop, RenderFlag set).
void RunRenderBlock();
