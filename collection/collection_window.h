// CollectionWindow: the editor's main window with the record list, the
// record form (its visible fields and the hidden marker value fields), the
// waveform canvas and the marker tools. Controls carry fixed numbers, the
// numbers of their order of creation.
#pragma once

namespace collection {

inline constexpr int kCollectionWindow = 0;
inline constexpr int kCollectionWidth = 730;
inline constexpr int kCollectionHeight = 720;

// Window timers: the preview cursor (its handler comes with the waveform
// view) and the 500 ms check that enables "Save" while the form is unsaved.
inline constexpr int TimerPreview = 0;
inline constexpr int TimerSaveState = 7;
// EventWaveformResized: posted once the window's size has settled.
inline constexpr int EventWaveformResized = 0x10000;

// The sleeve picture's shown size.
inline constexpr int kSleeveSize = 70;
// DefaultSleeve: the image number of the built-in picture.
inline constexpr int DefaultSleeve = 0;

enum Gadget : int {
  kFileLabel = 1,
  kFileField = 2,
  kChooseFileButton = 3,
  kSleeveField = 4,
  kChooseSleeveButton = 5,
  kSleeveLabel = 6,
  kIntroLabel = 7,
  kBreakLabel = 8,
  kRecordList = 9,
  kDeleteRecordButton = 10,
  kOrderCombo = 11,
  kOrderLabel = 12,
  kRecordCountLabel = 13,
  kMakerLabel = 14,
  kAddRecordButton = 15,
  kSearchField = 16,
  kZoomToSelectionButton = 17,
  kZoomFullButton = 18,
  kPlayButton = 19,
  kCursorTimeLabel = 20,
  kAddMarkerButton = 21,
  kSelectionLengthLabel = 22,
  kViewLengthLabel = 23,
  kSelectionEndLabel = 24,
  kViewEndLabel = 25,
  kSelectionBeginLabel = 26,
  kViewBeginLabel = 27,
  kBeginCaption = 28,
  kEndCaption = 29,
  kLengthCaption = 30,
  kSelectionCaption = 31,
  kViewCaption = 32,
  kMarkerKindCombo = 33,
  kIntroStartField = 34,
  kIntroEndField = 35,
  kBreakEndField = 36,
  kIntroPrefixField = 37,
  kBreakStartField = 38,
  kIntroBeatListEditor = 39,
  kBreakBeatListEditor = 40,
  kBreakContinueField = 41,
  kBreakMuteField = 42,
  kWaveformCanvas = 43,
  kZoomOutButton = 44,
  kDeleteMarkerButton = 45,
  kFindButton = 46,
  kZoomInButton = 47,
  kScaleLabel = 48,
  kScaleTrackBar = 49,
  kIntroLoopEndField = 50,
  kBreakLoopEndField = 51,
  kIntroLoopStartField = 52,
  kBreakLoopStartField = 53,
  kIntroLoopRepeatField = 54,
  kBreakLoopRepeatField = 55,
  kSaveButton = 56,
  kTestTransitionsButton = 57,
  kGenreLabel = 58,
  kGenreField = 59,
  kArtistLabel = 60,
  kArtistField = 61,
  kTitleField = 62,
  kTitleLabel = 63,
  kYearLabel = 64,
  kYearField = 65,
  kRecordLabelLabel = 66,
  kRecordLabelField = 67,
  kCatNoLabel = 68,
  kCatNoField = 69,
  kCountryLabel = 70,
  kCountryField = 71,
  kBpmField = 72,
  kBpmLabel = 73,
  kIntroFadeCheck = 74,
  kIntroBassCheck = 75,
  kIntroMelodyCheck = 76,
  kIntroVocalCheck = 77,
  kIntroBeatsCheck = 78,
  kBreakFadeCheck = 79,
  kBreakBassCheck = 80,
  kBreakMelodyCheck = 81,
  kBreakVocalCheck = 82,
  kBreakBeatsCheck = 83,
  kHelpButton = 84,
  kSkipStartField = 85,
  kSkipEndField = 86,
  kMarkerCaption = 87,
  kSleeveImage = 88,
};

// The texts of the Order combo, in order; the sort column is taken from the
// matching entry of kSortColumns, never from the combo's text.
inline constexpr const char* kOrderItems[9] = {"ID",      "Artist", "Title", "Label", "Cat.no.",
                                               "Country", "Year",   "Genre", "BPM"};
inline constexpr const char* kSortColumns[9] = {"id",      "artist", "title", "label", "catno",
                                                "country", "year",   "genre", "bpm"};
// The marker kinds in the order of the marker kind combo.
inline constexpr const char* kMarkerKindItems[15] = {
    "Intro begin",     "Intro end",      "Intro prestart", "Intro loop begin", "Intro loop end",
    "Intro beat",      "Break begin",    "Break end",      "Break continue",   "Break mute",
    "Break loop begin", "Break loop end", "Break beat",    "Skip begin",       "Skip end"};

// CreateCollectionWindow: opens CollectionWindow at (x, y) with that size,
// centred on the screen, and creates controls 1 to 87 in the order of their
// numbers, each through the scaling layer. Returns 0.
int CreateCollectionWindow(int x, int y, int width, int height);

// CreateSleeveImage: control 88, showing image DefaultSleeve (which must exist).
void CreateSleeveImage();

// FitListColumns: every column of the record list to the list's width / 9.3,
// rounded to the nearest integer.
void FitListColumns();

}  // namespace collection
