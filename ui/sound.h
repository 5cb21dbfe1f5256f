// The sound engine: every sound is one synthesized tone, played through the
// page's audio output. A confirmation for each successful action, a short
// impact when a gathering hit lands, and a sparse ambience timed in world
// seconds, so it stops with the world and never catches up. One mute switch,
// kept on the device. Without an output everything is silence, never an error.
#pragma once

#include "core/state.h"
#include "persist/store.h"
#include "ui/platform.h"

#include <cstdint>
#include <string_view>

namespace qiongli {

class SoundEngine {
 public:
  // `audio` may be null: a page without sound.
  SoundEngine(KeyValueStore& store, Audio* audio) : store_(store), audio_(audio) {}
  // Any gesture of the player: audio may start from here on.
  void unlock();
  // One tone, unless muted or the output is not running.
  void tone(double frequency, double duration = 0.12, std::string_view waveform = "triangle", double level = 0.035);
  // A successful action.
  void success() { tone(480, 0.16, "sine", 0.03); }
  // Once per frame: the ambience and the latest gathering impact; nothing
  // while the world is paused.
  void update(const GameState& state, bool enabled);
  // The stored choice; a store that cannot be read leaves sound on.
  void load();
  bool muted() const { return muted_; }
  // Flips the choice; false when it could not be kept for the next visit.
  bool toggle();

 private:
  void ambient(const GameState& state);
  void impact(const GameState& state);

  KeyValueStore& store_;
  Audio* audio_;
  bool muted_ = false;
  std::int64_t lastImpact_ = 0;
  double nextAmbience_ = 0;  // world time before which no ambience plays
};

}  // namespace qiongli
