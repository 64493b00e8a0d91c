// Volume and playback-rate attributes, and their slides.
#include <cmath>

#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/output_slot.h"

namespace audio_engine {

namespace {

// These are the accepted playback rates in Hz for a stream's BASS_ATTRIB_FREQ; 0 is accepted
// separately as the stream's own rate.
constexpr float kMinRate = 100.0f;
constexpr float kMaxRate = 1000000.0f;

// DeviceSlot: the output slot that applies a playing channel's volume.
std::shared_ptr<OutputSlot> DeviceSlot(Channel& c) {
  // A decoding channel has no device slot, so its volume lives only on the channel.
  if (c.flags & BASS_STREAM_DECODE) return nullptr;
  if (c.is_mixer) return c.output;
  auto& s = static_cast<Stream&>(c);
  // A playing stream's volume is applied by the output of its own_mixer, when it has one.
  return s.own_mixer ? s.own_mixer->output : nullptr;
}

// TimelineRate: frames per second of the timeline a slide of `c` counts on.
int TimelineRate(const Channel& c) {
  if (!(c.flags & BASS_STREAM_DECODE)) return kAudioPlaybackRate;
  if (c.is_mixer) return static_cast<const Mixer&>(c).rate;
  auto& s = static_cast<const Stream&>(c);
  // A decoding stream in a mixer counts on that mixer's rate, unless the mixer's hidden_for is
  // this stream.
  if (s.owner && s.owner->hidden_for != &s) return s.owner->rate;
  return s.rate;
}

// CheckValue: the attribute exists for the channel and the value is in range.
bool CheckValue(const Channel& c, DWORD attrib, float value) {
  if (attrib == BASS_ATTRIB_VOL) {
    // NaN fails value >= 0, because every comparison with NaN is false, so it is rejected too.
    if (!(value >= 0.0f) || !std::isfinite(value)) {
      SetError(BASS_ERROR_ILLPARAM);
      return false;
    }
    return true;
  }
  if (attrib == BASS_ATTRIB_FREQ && !c.is_mixer) {
    if (!(value == 0.0f || (value >= kMinRate && value <= kMaxRate))) {
      SetError(BASS_ERROR_ILLPARAM);
      return false;
    }
    return true;
  }
  // A rate on a mixer, or any other attribute, is the wrong type.
  SetError(BASS_ERROR_ILLTYPE);
  return false;
}

// Apply: `act` on the attribute, and on the device copy of a playing volume.
template <typename Act>
void Apply(Channel& c, DWORD attrib, Act act) {
  if (attrib == BASS_ATTRIB_FREQ) {
    act(static_cast<Stream&>(c).freq);
    return;
  }
  act(c.volume);
  if (auto slot = DeviceSlot(c)) {
    std::lock_guard<std::mutex> lock(slot->mu);
    act(slot->volume);
  }
}

}  // namespace

BOOL ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c || !CheckValue(*c, attrib, value)) return FALSE;
  // 0 means the stream's own rate, so a 48000 Hz file gets 48000.0.
  if (attrib == BASS_ATTRIB_FREQ && value == 0.0f) value = float(static_cast<Stream&>(*c).rate);
  Apply(*c, attrib, [&](Attribute& a) { a.Set(value); });
  SetError(BASS_OK);
  return TRUE;
}

BOOL ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time_ms) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c || !CheckValue(*c, attrib, value)) return FALSE;
  if (attrib == BASS_ATTRIB_FREQ && value == 0.0f) value = float(static_cast<Stream&>(*c).rate);
  // The product is computed in 64 bits: 500 ms at 44100 Hz gives 500 x 44100 / 1000 = 22050
  // frames.
  const std::int64_t frames = std::int64_t(time_ms) * TimelineRate(*c) / 1000;
  const std::int64_t timeline = TimelineRate(*c);
  Apply(*c, attrib, [&](Attribute& a) {
    a.Slide(value, frames);
    a.slide_ms = std::int64_t(time_ms);
    // slide_ms and timeline let Attribute::Retime recount the slide when the stream moves to a
    // timeline of another rate.
    a.timeline = timeline;
  });
  SetError(BASS_OK);
  return TRUE;
}

BOOL ChannelIsSliding(DWORD handle, DWORD attrib) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return FALSE;
  SetError(BASS_OK);
  // An attrib other than 0, BASS_ATTRIB_FREQ or BASS_ATTRIB_VOL gives FALSE with BASS_OK, not an
  // error.
  bool sliding = false;
  if ((attrib == 0 || attrib == BASS_ATTRIB_FREQ) && !c->is_mixer)
    sliding = sliding || static_cast<Stream&>(*c).freq.Sliding();
  if (attrib == 0 || attrib == BASS_ATTRIB_VOL) {
    // With a device slot, its copy of the volume is the one checked; otherwise the channel's own
    // copy is checked.
    if (auto slot = DeviceSlot(*c)) {
      std::lock_guard<std::mutex> lock(slot->mu);
      sliding = sliding || slot->volume.Sliding();
    } else {
      sliding = sliding || c->volume.Sliding();
    }
  }
  return sliding ? TRUE : FALSE;
}

}  // namespace audio_engine
