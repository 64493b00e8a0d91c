// Engine speed, a plain timing program (not a test):
// 1. a decoding mixer with two resampled sources, the high-pass filter on one
//    and the gain control on the mixer, pulled as fast as one core allows:
//    seconds of audio per second of CPU time ("x real time");
// 2. a playing mixer with two sources on the output device (SDL_AUDIODRIVER=
//    dummy without hardware): the process's CPU time as a share of one core,
//    and the frames the device found no audio for (underruns);
// 3. the same playing mixer feeding a broadcast encoder (the lame on PATH,
//    its MP3 dropped): the output's underruns over the run, as the mixing
//    thread's share of an encoder must leave the device fed;
// 4. a mixer with a mix-time callback that holds the mixing thread for
//    200 ms (a slow query, a file opening) at each second of play: the
//    underruns, none while the buffer ahead of the device outlasts it.
// ORVELLO_BENCH_BRIEF=1 shortens the runs.
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/engine_calls.h"
#include "platform/audio/output.h"

namespace ae = audio_engine;

namespace {

bool WriteTone(const std::string& path, double hz, int seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> buf(2 * 44100);
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < 44100; ++i) {
      double t = double(s * 44100 + i) / 44100.0;
      short v = short(12000 * std::sin(2 * std::numbers::pi * hz * t));
      buf[2 * i] = buf[2 * i + 1] = v;
    }
    sf_writef_short(f, buf.data(), 44100);
  }
  return sf_close(f) == 0;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// PlugDecks: two decks at 43000 and 45500 Hz with the mix's effects.
void PlugDecks(HSTREAM mixer, const std::string& a, const std::string& b) {
  const DWORD deck = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;
  HSTREAM sa = ae::StreamCreateFile(FALSE, a.c_str(), 0, 0, deck);
  HSTREAM sb = ae::StreamCreateFile(FALSE, b.c_str(), 0, 0, deck);
  ae::MixerStreamAddChannel(mixer, sa, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  ae::MixerStreamAddChannel(mixer, sb, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  ae::ChannelSetAttribute(sa, BASS_ATTRIB_FREQ, 43000.0f);
  ae::ChannelSetAttribute(sb, BASS_ATTRIB_FREQ, 45500.0f);
  HFX hp = ae::ChannelSetFX(sb, BASS_FX_BFX_BQF, 0);
  BASS_BFX_BQF p{BASS_BFX_BQF_HIGHPASS, 300.0f, 0, 0, 0.7f, 0, BASS_BFX_CHANALL};
  ae::FXSetParameters(hp, &p);
  for (DWORD target : {mixer, sa, sb}) {
    HFX gc = ae::ChannelSetFX(target, BASS_FX_BFX_DAMP, 1);
    BASS_BFX_DAMP d{0.44f, 0.03f, 0.01f, -1.0f, 0.035f, BASS_BFX_CHANALL};
    ae::FXSetParameters(gc, &d);
  }
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const bool brief = getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const int seconds = brief ? 20 : 120;
  const double play_seconds = brief ? 2.0 : 10.0;
  std::filesystem::create_directories(ORVELLO_BENCH_TMP);
  const std::string a = std::string(ORVELLO_BENCH_TMP) + "/bench_a.wav";
  const std::string b = std::string(ORVELLO_BENCH_TMP) + "/bench_b.wav";
  if (!WriteTone(a, 440.0, seconds) || !WriteTone(b, 95.0, seconds)) {
    std::fprintf(stderr, "cannot write the bench files\n");
    return 1;
  }
  if (!ae::Init(-1, 44100, 0, nullptr, nullptr)) {
    std::fprintf(stderr, "no output device (error %d)\n", ae::ErrorGetCode());
    return 1;
  }
  ae::SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);

  // 1. Rendering throughput.
  HSTREAM render = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END);
  PlugDecks(render, a, b);
  std::vector<char> buf(1024);
  std::int64_t bytes = 0;
  const double cpu0 = ThreadCpuSeconds();
  for (;;) {
    DWORD got = ae::ChannelGetData(render, buf.data(), DWORD(buf.size()));
    if (got == DWORD(-1)) break;
    bytes += got;
  }
  const double cpu = ThreadCpuSeconds() - cpu0;
  const double audio = double(bytes) / 4.0 / 44100.0;
  std::printf("decoding mixer, 2 resampled sources + high-pass + gain control: %.1f s of audio in %.3f s CPU = %.0fx real time\n",
              audio, cpu, audio / cpu);
  ae::StreamFree(render);

  // 2. CPU share while playing.
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  PlugDecks(mixer, a, b);
  ae::ChannelPlay(mixer, FALSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the first buffer fill is not the steady state
  const double p0 = ProcessCpuSeconds();
  const std::uint64_t u0 = ae::UnderrunCount();
  const auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(play_seconds));
  const double pcpu = ProcessCpuSeconds() - p0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  std::printf("playing mixer, 2 sources, update period 5 ms: %.2f %% of one core over %.1f s, %llu frames of underrun\n",
              100.0 * pcpu / wall, wall, static_cast<unsigned long long>(ae::UnderrunCount() - u0));

  // 3. Underruns while a broadcast encoder is fed.
  const DWORD flags = BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_8BIT | BASS_ENCODE_NOHEAD;
  const HENCODE encoder = ae::EncodeStart(mixer, "lame -r -s 44100 -V 0 - /dev/null", flags, nullptr, nullptr);
  if (encoder == 0) {
    std::printf("broadcast encoder: lame cannot be started, not measured\n");
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::uint64_t underruns = ae::UnderrunCount();
    std::this_thread::sleep_for(std::chrono::duration<double>(play_seconds));
    std::printf("playing mixer feeding a broadcast encoder: %llu frames of underrun in %.1f s\n",
                static_cast<unsigned long long>(ae::UnderrunCount() - underruns), play_seconds);
    ae::EncodeStop(encoder);
  }
  ae::StreamFree(mixer);

  // 4. Underruns with a slow mix-time callback.
  HSTREAM slow = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  PlugDecks(slow, a, b);
  HSTREAM source = ae::StreamCreateFile(FALSE, a.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  ae::MixerStreamAddChannel(slow, source, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  const int holds = static_cast<int>(play_seconds);
  SYNCPROC* const hold = [](HSYNC, DWORD, DWORD, void*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  for (int t = 1; t <= holds; ++t) {
    ae::MixerChannelSetSync(source, BASS_SYNC_MIXTIME | BASS_SYNC_POS, ae::ChannelSeconds2Bytes(source, t), hold,
                            nullptr);
  }
  ae::ChannelPlay(slow, FALSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::uint64_t u1 = ae::UnderrunCount();
  std::this_thread::sleep_for(std::chrono::duration<double>(play_seconds + 0.5));
  std::printf("playing mixer with a 200 ms mix-time callback each second: %llu frames of underrun over %d callbacks\n",
              static_cast<unsigned long long>(ae::UnderrunCount() - u1), holds);
  ae::Free();
  return 0;
}
