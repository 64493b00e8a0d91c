// Embedding the view in the collection window: it stands above the saving it hands the view.
//
// The host record is filled with the editor's controls and with the marker
// drawing, the marker controls and the saving as the view's roles, so the
// view's routines and the form below them never include the saving.
#pragma once

namespace collection {

// AttachCollectionWaveView: embeds the view in CollectionWindow; called once, after the
// window and its controls exist.
void AttachCollectionWaveView();

}  // namespace collection
