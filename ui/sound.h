// The sound engine as the frame loop, the buttons and the settings see it.
// Until synthesized sound is built it plays nothing and keeps only the mute
// choice, so every caller already goes through the one seam.
#pragma once

#include "core/state.h"
#include "persist/store.h"

namespace qiongli {

class Sound {
 public:
  explicit Sound(KeyValueStore& store) : store_(store) {}
  // The first gesture of the player: audio may start from here on.
  void unlock() {}
  // A successful action.
  void success() {}
  // Once per frame: the world's sounds, hushed while it is paused.
  void update(const GameState&, bool live) {}
  // The stored choice; a store that cannot be read leaves sound on.
  void load();
  bool muted() const { return muted_; }
  // Flips the choice; false when it could not be kept for the next visit.
  bool toggle();

 private:
  KeyValueStore& store_;
  bool muted_ = false;
};

}  // namespace qiongli
