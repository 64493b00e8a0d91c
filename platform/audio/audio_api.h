// The calling interface of Orvello's audio engine: the five libraries in the
// program folder's "un4seen" sub-folder (bass.dll, bassmix.dll, bassenc.dll,
// bass_fx.dll, tags.dll; ELF shared objects despite their names).
//
// This header declares the types, flags, constants, callback types and the
// type of every exported function. It declares no function itself: programs
// reach the engine only through the process-wide entries that the loaders of
// common/audio_library.h fill by name, and the engine's export files define the
// functions under the same names inside the libraries.
//
// Conventions every call follows:
// - Handles (streams, mixers, syncs, effects, encoders) are 32-bit, never 0 and
//   never reused within a process. A call on a stale or unknown handle does
//   nothing and fails (FALSE, 0, -1 or (QWORD)-1 as its result type says);
//   BASS_ErrorGetCode then gives BASS_ERROR_HANDLE.
// - Every call may be made from any thread, sync callbacks included.
// - Texts are UTF-8. File names are the system's paths; every run of '\' or
//   '/' is a folder separator. BASS_UNICODE is accepted and changes nothing.
#pragma once

#include <cstdint>

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = int;
using HSTREAM = DWORD;  // a stream or a mixer
using HSYNC = DWORD;
using HFX = DWORD;
using HENCODE = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Versions reported by the libraries (bytes from the highest: major, minor, revision, build).
constexpr DWORD kAudioCoreVersion = 0x02041000;     // bass.dll     2.4.16.0
constexpr DWORD kAudioMixerVersion = 0x02040C00;    // bassmix.dll  2.4.12.0
constexpr DWORD kAudioEncoderVersion = 0x02040F00;  // bassenc.dll  2.4.15.0
constexpr DWORD kAudioEffectsVersion = 0x02040C00;  // bass_fx.dll  2.4.12.0
constexpr DWORD kAudioTagsVersion = 0x00011000;     // tags.dll     0.1.16.0

// ---- The rate in Hz the engine plays at: Init opens the device at it, a
// playing mixer runs at it, and the player counts every playback rate it
// gives a song against it.
constexpr int kAudioPlaybackRate = 44100;

// ---- Error codes (BASS_ErrorGetCode; kept per thread, set by every call).
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_DRIVER = 3;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_START = 9;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_ILLTYPE = 19;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_DEVICE = 23;
constexpr int BASS_ERROR_NOPLAY = 24;
constexpr int BASS_ERROR_NONET = 32;       // a server cannot be reached
constexpr int BASS_ERROR_NOTAVAIL = 37;
constexpr int BASS_ERROR_DECODE = 38;
constexpr int BASS_ERROR_TIMEOUT = 40;     // a server did not answer in time
constexpr int BASS_ERROR_FILEFORM = 41;
constexpr int BASS_ERROR_ENDED = 45;
constexpr int BASS_ERROR_BUSY = 46;
constexpr int BASS_ERROR_CAST_DENIED = 2100;  // a streaming server refused the login
constexpr int BASS_ERROR_UNKNOWN = -1;

// ---- Configuration options (BASS_SetConfig).
constexpr DWORD BASS_CONFIG_UPDATEPERIOD = 1;  // mixing period in ms, 5..100 (0 = default 10)

// ---- Stream and sample flags (BASS_StreamCreateFile, BASS_Mixer_StreamCreate).
constexpr DWORD BASS_SAMPLE_FLOAT = 0x100;        // 32-bit float samples instead of 16-bit
constexpr DWORD BASS_MIXER_END = 0x10000;         // mixer: end when no source is left
constexpr DWORD BASS_STREAM_PRESCAN = 0x20000;    // exact length (an MP3 is scanned when it opens)
constexpr DWORD BASS_STREAM_AUTOFREE = 0x40000;   // free the stream when it ends or is unplugged
constexpr DWORD BASS_STREAM_DECODE = 0x200000;    // decode only: pulled with BASS_ChannelGetData or by a mixer
constexpr DWORD BASS_MIXER_NORAMPIN = 0x800000;   // source: no fade-in when plugged
constexpr DWORD BASS_UNICODE = 0x80000000;        // file name is UTF-8 text (always so here)

// ---- Position modes.
constexpr DWORD BASS_POS_BYTE = 0;

// ---- Channel states (BASS_ChannelIsActive).
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// ---- Attributes (BASS_ChannelSetAttribute, BASS_ChannelSlideAttribute).
constexpr DWORD BASS_ATTRIB_FREQ = 1;  // playback rate in Hz (0 = the stream's own rate)
constexpr DWORD BASS_ATTRIB_VOL = 2;   // volume, 1.0 = unchanged, 0 = silent

// ---- Syncs (BASS_ChannelSetSync, BASS_Mixer_ChannelSetSync).
constexpr DWORD BASS_SYNC_POS = 0;                // param = byte position in the stream
constexpr DWORD BASS_SYNC_MIXTIME = 0x40000000;   // run on the thread that mixes, at the exact frame

// ---- Effects (BASS_ChannelSetFX).
constexpr DWORD BASS_FX_BFX_DAMP = 0x10008;  // dynamic gain control, parameters BASS_BFX_DAMP
constexpr DWORD BASS_FX_BFX_BQF = 0x10013;   // biquad filter, parameters BASS_BFX_BQF
constexpr int BASS_BFX_CHANALL = -1;         // lChannel: every channel
constexpr int BASS_BFX_CHAN1 = 1;            // lChannel bit: left
constexpr int BASS_BFX_CHAN2 = 2;            // lChannel bit: right
constexpr int BASS_BFX_BQF_HIGHPASS = 1;     // lFilter of BASS_BFX_BQF

// ---- Encoder flags (BASS_Encode_Start).
constexpr DWORD BASS_ENCODE_NOHEAD = 1;        // raw PCM, no WAVE header
constexpr DWORD BASS_ENCODE_FP_8BIT = 2;       // floating-point data as 8-bit (no effect on 16-bit)
constexpr DWORD BASS_ENCODE_AUTOFREE = 0x40000;  // stop the encoder when its channel is freed

// ---- Channel information (BASS_ChannelGetInfo).
struct BASS_CHANNELINFO {
  DWORD freq;    // the stream's own sample rate in Hz
  DWORD chans;   // channels of the file (a stream's data is always stereo)
  DWORD flags;   // the flags the channel was created with
  DWORD ctype;   // kind of channel: kChannelTypeStream or kChannelTypeMixer
  DWORD origres; // bits per sample of the file, 0 when not known
  const char* filename;  // the stream's file name as given, nullptr for a mixer
};
constexpr DWORD kChannelTypeStream = 1;
constexpr DWORD kChannelTypeMixer = 2;

// ---- Effect parameter blocks.
// High-pass biquad after the well-known audio-EQ cookbook: cutoff fCenter Hz,
// quality fQ (when > 0), else bandwidth fBandwidth octaves (when > 0), else Q 0.7071.
// fGain and fS are unused by the high-pass.
struct BASS_BFX_BQF {
  int lFilter;
  float fCenter;
  float fGain;
  float fBandwidth;
  float fQ;
  float fS;
  int lChannel;
};

// Dynamic gain control. The gain falls at once where the input's peak level
// times the gain would exceed fTarget; fDelay seconds after the last such fall
// it rises towards fTarget / peak again, by fRate of the remaining distance
// every 10 ms, but never while the peak level is below fQuiet. fGain > 0 sets
// the current gain, fGain < 0 keeps it (a new effect starts at 1.0).
struct BASS_BFX_DAMP {
  float fTarget;
  float fQuiet;
  float fRate;
  float fGain;
  float fDelay;
  int lChannel;
};

// ---- Callback types.
// SYNCPROC: a sync has been reached. `handle` is the sync, `channel` the stream it
// was set on, `data` 0 for position syncs, `user` the value given when it was set.
// Mix-time syncs run on the thread that mixes (the output thread, or the thread
// calling BASS_ChannelGetData on a decoding mixer) before the first frame of
// output that consumes the sync's frame; they may call the engine again.
using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void* user);
// ENCODEPROC: encoded data from an encoder (not used by the command-line encoder).
using ENCODEPROC = void(HENCODE handle, DWORD channel, const void* buffer, DWORD length, void* user);
// ENCODECLIENTPROC: a client connects to or leaves the encoder's server.
using ENCODECLIENTPROC = BOOL(HENCODE handle, BOOL connect, const char* client, char* headers, void* user);
// BPMPROC: progress of a BPM detection, percent 0..100.
using BPMPROC = void(DWORD channel, float percent, void* user);

// ---- Function types, one per exported name: <name>_Proc.
// bass.dll
// GetVersion: kAudioCoreVersion.
using BASS_GetVersion_Proc = DWORD();
// SetConfig: BASS_CONFIG_UPDATEPERIOD only: the mixing thread's shortest
// interval between buffer top-ups, 5..100 ms (0 = 10); allowed before Init.
using BASS_SetConfig_Proc = BOOL(DWORD option, DWORD value);
// ErrorGetCode: the error code of the calling thread's last call (BASS_OK on success).
using BASS_ErrorGetCode_Proc = int();
// Init: opens the default output device (device -1 or 1) at 44100 Hz stereo
// and starts the mixing thread; FALSE when the device does not open, for
// another device or rate, or when already initialised. Streams and mixers
// exist only between Init and Free.
using BASS_Init_Proc = BOOL(int device, DWORD freq, DWORD flags, void* window, const void* clsid);
// Free: frees every channel, stops the mixing thread, closes the device. It
// waits for a callback that is running on the mixing thread to return, so the
// caller must not hold anything such a callback waits for. Not from a sync
// callback of a playing channel (fails with BASS_ERROR_BUSY).
using BASS_Free_Proc = BOOL();
// Start / Pause: resume / pause the device output as a whole (buffers kept).
// Stop: stops every playing channel (buffers discarded) and pauses the device.
using BASS_Start_Proc = BOOL();
using BASS_Stop_Proc = BOOL();
using BASS_Pause_Proc = BOOL();
// SetVolume: master volume 0..1, applied at the device; any other value
// fails and changes nothing. GetVolume: the master volume, -1 without Init.
using BASS_SetVolume_Proc = BOOL(float volume);
using BASS_GetVolume_Proc = float();
// StreamCreateFile: a stream of the file (mem FALSE, offset and length 0), or
// of a WAV, AIFF or FLAC file held in memory (mem TRUE, `file` its first byte,
// `length` its size, offset 0; the caller keeps the block while the stream
// lives); anything else fails. WAV, AIFF, FLAC, Ogg Vorbis, MP3 (gapless). Data is
// stereo at the file's rate, 32-bit float with BASS_SAMPLE_FLOAT, else
// 16-bit. Seeking is always sample-exact. The length is exact in every format
// with BASS_STREAM_PRESCAN; without it an MP3 is not scanned and its length is
// that of its encoder's info frame (exact for a file that has one), else an
// estimate from the file's size. With BASS_STREAM_DECODE it is pulled by
// BASS_ChannelGetData or a mixer; without, it is played by BASS_ChannelPlay.
// The file is opened and scanned without holding up the mixing thread.
using BASS_StreamCreateFile_Proc = HSTREAM(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
// StreamFree: frees a stream or a mixer (a mixer also frees its sources
// plugged with BASS_STREAM_AUTOFREE); its handle is stale from then on.
using BASS_StreamFree_Proc = BOOL(HSTREAM handle);
// Bytes2Seconds: bytes / (frame size x the channel's own rate), exactly; -1 on failure.
using BASS_ChannelBytes2Seconds_Proc = double(DWORD handle, QWORD pos);
// Seconds2Bytes: whole frames (truncated) at the channel's own rate, not its
// playback rate, times the frame size (8 float, 4 16-bit); (QWORD)-1 on failure.
// A time that is no number or not above 0 gives 0; one of more than 2^53
// frames (1e308 s, infinity) gives 2^53 frames, far past any stream.
using BASS_ChannelSeconds2Bytes_Proc = QWORD(DWORD handle, double pos);
// IsActive: playing channels: PLAYING, PAUSED, or STOPPED (never started,
// stopped, or ended and drained). Decoding streams: PLAYING until their end;
// a source that ended in a playing mixer stays PLAYING until its last frames
// have been heard. Decoding mixers: STOPPED once ended. Stale: STOPPED.
using BASS_ChannelIsActive_Proc = DWORD(DWORD handle);
// GetInfo: rate, file channels, flags and file name (valid until the stream is freed).
using BASS_ChannelGetInfo_Proc = BOOL(DWORD handle, BASS_CHANNELINFO* info);
// ChannelPlay: plays (or resumes) a stream or mixer that is not decoding;
// `restart` discards what is buffered and starts a stream from 0 (a mixer's
// position counter from 0).
using BASS_ChannelPlay_Proc = BOOL(DWORD handle, BOOL restart);
// ChannelStop: stops playing and discards what is buffered; the position stays.
using BASS_ChannelStop_Proc = BOOL(DWORD handle);
// ChannelPause: pauses a playing channel, keeping its buffer; fails when it does not play.
using BASS_ChannelPause_Proc = BOOL(DWORD handle);
// SetAttribute: BASS_ATTRIB_VOL (>= 0) on any channel; BASS_ATTRIB_FREQ
// (100..1000000 Hz, 0 = own rate) on streams. Cancels a slide of it. The
// volume of a playing channel applies at the device (heard at once); a
// source's volume and rate apply from the next mixed frame.
using BASS_ChannelSetAttribute_Proc = BOOL(DWORD handle, DWORD attrib, float value);
// SlideAttribute: linear slide to `value` over time_ms x (timeline rate) /
// 1000 frames of the timeline it applies on: the output of the mixer the
// stream is a source of, the device for a playing channel, a decoding
// mixer's own output. Ends exactly on the value.
using BASS_ChannelSlideAttribute_Proc = BOOL(DWORD handle, DWORD attrib, float value, DWORD time_ms);
// IsSliding: a slide of `attrib` (0 = any) is running.
using BASS_ChannelIsSliding_Proc = BOOL(DWORD handle, DWORD attrib);
// GetLength: a stream's exact length in bytes (BASS_POS_BYTE); (QWORD)-1 for mixers and on failure.
using BASS_ChannelGetLength_Proc = QWORD(DWORD handle, DWORD mode);
// SetPosition: a stream: the next frame consumed (0..length); a mixer: its
// position counter. Outside the mixing thread (a GUI seek) the buffer of the
// playing mixer concerned is discarded, so the seek is heard at once; inside
// a mix-time callback it applies from the callback's frame, nothing discarded.
using BASS_ChannelSetPosition_Proc = BOOL(DWORD handle, QWORD pos, DWORD mode);
// GetPosition: outside the mixing thread, the position being heard (the
// decoded position less what is buffered for the device); in callbacks and
// for decoding, the exact position of the next frame.
using BASS_ChannelGetPosition_Proc = QWORD(DWORD handle, DWORD mode);
// GetData: pulls up to `length` bytes (whole frames) from a decoding stream
// that is in no mixer or from a decoding mixer, running its mix-time syncs;
// returns the bytes written, less only at the end, and -1 (BASS_ERROR_ENDED)
// once nothing is left. Not for a mixer from inside its own callback.
using BASS_ChannelGetData_Proc = DWORD(DWORD handle, void* buffer, DWORD length);
// SetSync: a position sync (BASS_SYNC_POS, param = byte position) on a stream;
// it always runs at mix time (BASS_SYNC_MIXTIME or not), every time the
// position is crossed, until removed. RemoveSync: removes it.
using BASS_ChannelSetSync_Proc = HSYNC(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
using BASS_ChannelRemoveSync_Proc = BOOL(DWORD handle, HSYNC sync);
// SetFX: adds BASS_FX_BFX_BQF or BASS_FX_BFX_DAMP to a stream or mixer;
// higher priorities run first, equal ones in setting order. A source's
// effects run at its mixer's rate after resampling. RemoveFX: removes it.
using BASS_ChannelSetFX_Proc = HFX(DWORD handle, DWORD type, int priority);
using BASS_ChannelRemoveFX_Proc = BOOL(DWORD handle, HFX fx);
// FXSetParameters / FXGetParameters: the effect's parameter block.
using BASS_FXSetParameters_Proc = BOOL(HFX handle, const void* params);
using BASS_FXGetParameters_Proc = BOOL(HFX handle, void* params);
// bassmix.dll
// Mixers are stereo, 16-bit (or float with BASS_SAMPLE_FLOAT); with
// BASS_STREAM_DECODE pulled by BASS_ChannelGetData as fast as asked, else
// played. Sources are decoding streams, resampled from their
// BASS_ATTRIB_FREQ to the mixer's rate; a source that reaches its end leaves
// the mixer (freed when plugged with BASS_STREAM_AUTOFREE); with
// BASS_MIXER_END the mixer ends when no source is left. Source positions and
// syncs are those of the stream itself (the core's calls work on them too).
using BASS_Mixer_GetVersion_Proc = DWORD();
using BASS_Mixer_StreamCreate_Proc = HSTREAM(DWORD freq, DWORD chans, DWORD flags);
using BASS_Mixer_StreamAddChannel_Proc = BOOL(HSTREAM mixer, DWORD channel, DWORD flags);
using BASS_Mixer_StreamAddChannelEx_Proc = BOOL(HSTREAM mixer, DWORD channel, DWORD flags, QWORD start, QWORD length);
using BASS_Mixer_ChannelGetPosition_Proc = QWORD(DWORD handle, DWORD mode);
using BASS_Mixer_ChannelRemove_Proc = BOOL(DWORD handle);
using BASS_Mixer_ChannelRemoveSync_Proc = BOOL(DWORD handle, HSYNC sync);
using BASS_Mixer_ChannelSetPosition_Proc = BOOL(DWORD handle, QWORD pos, DWORD mode);
using BASS_Mixer_ChannelSetSync_Proc = HSYNC(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
// bassenc.dll
// Encode_Start: starts the command line as a program (words split at blanks,
// double quotes group one word; a first word without a folder is searched on
// PATH) and feeds it what `channel` renders as 16-bit little-endian stereo
// PCM on its standard input, after a WAVE header unless BASS_ENCODE_NOHEAD.
// A playing channel never waits for the program: when it falls more than two
// seconds behind, its oldest audio is dropped. A decoding channel's puller
// waits instead, so a render loses nothing. With BASS_ENCODE_AUTOFREE the
// encoder is stopped and freed with the channel (its handle goes stale; its
// program, connection and threads end by the time the freeing call returns,
// or, when the mixing thread freed it, at the next free or stop on another
// thread). The program's standard output
// goes to the cast connection (Encode_CastInit), else nowhere. `proc` must be
// null. 0 with BASS_ERROR_FILEOPEN when the program does not start.
using BASS_Encode_Start_Proc = HENCODE(DWORD channel, const char* cmdline, DWORD flags, ENCODEPROC* proc, void* user);
using BASS_Encode_GetVersion_Proc = DWORD();
// Encode_IsActive: PLAYING while the program runs and reads its input and the
// cast connection (if any) holds; STOPPED otherwise and for unknown handles.
// A channel handle asks whether any of its encoders is active.
using BASS_Encode_IsActive_Proc = DWORD(DWORD handle);
// Encode_Stop: hands the queued audio over, closes the program's input and
// waits for the program to end (so the file it writes is complete); the
// handle is stale afterwards. A channel handle stops all its encoders.
// FALSE with BASS_ERROR_ENDED when a program stopped had failed: it ended
// before its input did (a full disk, say), with an exit status other than
// 0, or had to be terminated; what it wrote is then incomplete.
using BASS_Encode_Stop_Proc = BOOL(DWORD handle);
// Encode_Write, Encode_CastSendMeta, Encode_ServerInit, Encode_ServerKick:
// not offered; they fail with BASS_ERROR_NOTAVAIL.
using BASS_Encode_Write_Proc = BOOL(DWORD handle, const void* buffer, DWORD length);
// Encode_CastInit: connects the encoder's output to a streaming server and
// logs in as a source: `server` "host:port/mount" speaks Icecast's HTTP
// source protocol, "host:port" Shoutcast's ICY protocol; `content` must be
// "audio/mpeg"; `headers` are not sent. Texts are UTF-8. Waits at most 10 s
// for the server, less when the encoder is stopped meanwhile (from another
// thread); FALSE with BASS_ERROR_CAST_DENIED (login refused),
// BASS_ERROR_NONET (no connection), BASS_ERROR_TIMEOUT, BASS_ERROR_ENDED
// (stopped) or BASS_ERROR_ILLPARAM.
// Once connected, a server that drops the connection or stops taking data
// makes the encoder inactive (Encode_IsActive).
using BASS_Encode_CastInit_Proc = BOOL(HENCODE handle, const char* server, const char* password, const char* content,
                                       const char* name, const char* url, const char* genre, const char* desc,
                                       const char* headers, DWORD bitrate, BOOL pub);
// Encode_CastSetTitle: the stream title (UTF-8), sent on the connection's own
// thread, so the caller never waits for the server; `url` is not sent.
using BASS_Encode_CastSetTitle_Proc = BOOL(HENCODE handle, const char* title, const char* url);
using BASS_Encode_CastSendMeta_Proc = BOOL(HENCODE handle, DWORD type, const void* data, DWORD length);
using BASS_Encode_ServerInit_Proc = DWORD(HENCODE handle, const char* port, DWORD buffer, DWORD burst, DWORD flags,
                                          ENCODECLIENTPROC* proc, void* user);
using BASS_Encode_ServerKick_Proc = BOOL(HENCODE handle, const char* client);
// bass_fx.dll
// BPM_DecodeGet: the tempo of the stream's file between start_sec and end_sec
// (the stream's own position is not touched), between the lowest and highest
// BPM of min_max_bpm (low word, high word; 0: 60 to 200). -1 with
// BASS_ERROR_HANDLE for no stream, BASS_ERROR_ILLPARAM for an empty range or
// bounds, BASS_ERROR_UNKNOWN when the range holds no steady beat (silence).
using BASS_FX_GetVersion_Proc = DWORD();
using BASS_FX_BPM_DecodeGet_Proc = float(DWORD channel, double start_sec, double end_sec, DWORD min_max_bpm,
                                         DWORD flags, BPMPROC* proc, void* user);
// tags.dll
// Read: `format` with %TITL, %ARTI, %ALBM, %GNRE, %YEAR, %CMNT and %TRCK
// replaced by the file's tags (a missing one by ""), "%%" by "%", other text
// kept; UTF-8 always (SetUTF8 changes nothing). The text stays valid until the
// thread's next read. A failed read gives "" and GetLastErrorDesc says why.
// ReadEx: as Read; the merged tags of the file are read whatever the type.
using TAGS_GetVersion_Proc = DWORD();
using TAGS_SetUTF8_Proc = BOOL(BOOL enable);
using TAGS_Read_Proc = const char*(DWORD handle, const char* format);
using TAGS_ReadEx_Proc = const char*(DWORD handle, const char* format, DWORD tagtype, int codepage);
using TAGS_GetLastErrorDesc_Proc = const char*();
