#pragma once
// Where the game's sound goes. The engine starts with the null backend when headless (tests,
// --headless) and with the sound device otherwise; a machine without a sound device falls back
// to the null backend with one log line. The app may switch at start:
//
//   AudioOutput::Use(AudioBackend::Device);          // speakers, even in a headless run
//   AudioOutput::StartRecording("session.wav");      // --audio-out: mix in step with the clock
//
// Recording and capturing use OpenAL Soft's loopback device, which mixes exactly the frame's
// unscaled time of sound at the end of every frame, so a headless recording is deterministic.
#include <string>
#include <vector>

namespace gw {

enum class AudioBackend { Null, Device, Loopback };

class AudioOutput {
 public:
  // Switches the backend now; playing sources carry on in the new one. Device falls back to Null
  // (one log line) when no device opens; Loopback falls back likewise if OpenAL lacks it.
  static void Use(AudioBackend backend);
  static AudioBackend backend();

  // Loopback output written to a 16-bit stereo WAV at sampleRate(); the file is finished when
  // recording stops or the engine ends. False (with an error line) if the file cannot be opened.
  static bool StartRecording(const std::string& path);
  static void StopRecording();

  // Loopback output kept in memory (tests): interleaved stereo floats, -1..1.
  static void StartCapture();
  static std::vector<float> TakeCapture();  // what was mixed since the last call

  static int sampleRate();  // of the loopback device
  // Device voices available to the virtual sources (default 32) and how many are in use.
  static void SetMaxRealVoices(int count);
  static int maxRealVoices();
  static int realVoiceCount();
};

}  // namespace gw
