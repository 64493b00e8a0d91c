// Adding a song's audio file to the form: the file chosen under the music
// root, its format checked, its tags and its tempo read. GUI thread only.
#pragma once

namespace collection {

// ChooseAudioFile: the "..." button beside File. Asks before replacing the
// file of a stored record, lets the user choose a file under the music root,
// accepts only 44100 Hz stereo audio (a warning box otherwise, with the form
// and the settings unchanged), remembers it as LastOpenedFile, empties the
// markers, the beat lists, the loop repeats, the BPM and the time labels,
// loads the waveform, fills Artist, Title, Year and Genre from the tags and
// the BPM from the detected tempo (RecordBpm too; empty and 0 when no tempo
// is found). Nothing is stored in the database.
void ChooseAudioFile(int eventType = 0);

// FoldDetectedBpm: a detected tempo brought into the editor's range: halved
// once above 160, doubled once below 80, kept from 80 to 160.
float FoldDetectedBpm(float bpm);

}  // namespace collection
