// Tags of a stream's file, read through TagLib and laid out by a format text.
#include <cstdint>
#include <string>
#include <string_view>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <vector>

#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"

namespace audio_engine {

namespace {
// The text a read returns stays valid until the calling thread reads again.
thread_local std::string t_result;
thread_local std::string t_error_desc;

// StreamFileName: the file name a stream was opened from, "" when `handle`
// is no stream (error code set).
std::string StreamFileName(DWORD handle) {
  EngineLock lk(EngineMutex());
  auto s = FindStream(handle);
  return s ? s->filename : std::string();
}

std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }
std::string Number(unsigned n) { return n == 0 ? std::string() : std::to_string(n); }

// Tags: the file's tags, the one to prefer first. TagLib merges the tags of
// most formats into one view, but shows only the ID3v2 tag of a WAV file; its
// RIFF INFO tag is looked at when the ID3v2 tag lacks a field.
using Tags = std::vector<const TagLib::Tag*>;

// FieldText: the value of a four-letter field code in one tag, false when
// the code is unknown.
bool FieldText(const TagLib::Tag& tag, std::string_view code, std::string& out) {
  if (code == "TITL") out = Utf8(tag.title());
  else if (code == "ARTI") out = Utf8(tag.artist());
  else if (code == "ALBM") out = Utf8(tag.album());
  else if (code == "GNRE") out = Utf8(tag.genre());
  else if (code == "YEAR") out = Number(tag.year());
  else if (code == "CMNT") out = Utf8(tag.comment());
  else if (code == "TRCK") out = Number(tag.track());
  else return false;
  return true;
}

// Apply: `format` with every "%CODE" of a known field replaced by its value
// and "%%" by "%"; any other text is copied as it stands.
bool FieldText(const Tags& tags, std::string_view code, std::string& out) {
  for (const TagLib::Tag* tag : tags) {
    if (!FieldText(*tag, code, out)) return false;
    if (!out.empty()) return true;
  }
  return true;
}

std::string Apply(const Tags& tag, std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::string value;
    if (format[i] == '%' && i + 5 <= format.size() && FieldText(tag, format.substr(i + 1, 4), value)) {
      out += value;
      i += 5;
      continue;
    }
    out += format[i++];
  }
  return out;
}

const char* Fail(std::string why) {
  t_error_desc = std::move(why);
  t_result.clear();
  return t_result.c_str();
}
}  // namespace

BOOL TagsSetUtf8(BOOL) {
  // Texts are always UTF-8 (the system's code page on this platform); the
  // call is accepted and reports that UTF-8 was on.
  return TRUE;
}

const char* TagsRead(DWORD handle, const char* format) {
  if (!format) return Fail("no format text");
  const std::string file = StreamFileName(handle);
  if (file.empty()) return Fail("not a stream of a file");
  // The stream's file may have been replaced since it opened; TagLib opens
  // it by name and would wait for ever reading a named pipe.
  if (os::KindOfEntry(file) != os::EntryKind::kRegularFile) return Fail("the file is not a regular file");
  TagLib::FileRef ref(os::NativePath(file).c_str(), false);
  if (ref.isNull()) return Fail("the file's format has no tags that can be read");
  Tags tags;
  if (ref.tag()) tags.push_back(ref.tag());
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag())
    tags.push_back(wav->InfoTag());
  if (tags.empty()) return Fail("the file has no tags");
  t_error_desc.clear();
  t_result = Apply(tags, format);
  return t_result.c_str();
}

const char* TagsReadEx(DWORD handle, const char* format, DWORD, int) {
  // One tag view per file: TagLib merges the file's tags (ID3v2 over ID3v1,
  // Vorbis comment, RIFF INFO), so the tag type and code page add nothing.
  return TagsRead(handle, format);
}

const char* TagsGetLastErrorDesc() { return t_error_desc.c_str(); }

}  // namespace audio_engine
