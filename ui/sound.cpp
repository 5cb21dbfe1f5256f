#include "ui/sound.h"

#include "core/queries.h"
#include "core/sections.h"
#include "core/world.h"
#include "persist/slots.h"

#include <cmath>

namespace qiongli {
namespace {

// The impact of a hit by the kind of thing struck; any other kind: the last row.
struct ImpactRow {
  std::string_view type;
  double frequency;
  std::string_view waveform;
};
constexpr ImpactRow kImpacts[] = {
    {"tree", 150, "triangle"}, {"rock", 740, "sine"}, {"ore", 740, "sine"}, {"crystal", 740, "sine"}, {"", 280, "sine"},
};

constexpr double kImpactAge = 0.2;      // world seconds after which a hit is too old to sound
constexpr double kAmbienceGap = 4.5;    // world seconds between ambience batches
constexpr double kNightFrom = 230;      // of the 300-second day
constexpr double kFireReach = 200;
constexpr double kRainAfter = 1;        // seconds after the rain a patter still plays

}  // namespace

void SoundEngine::unlock() {
  if (audio_) audio_->unlock();
}

void SoundEngine::tone(double frequency, double duration, std::string_view waveform, double level) {
  if (muted_ || !audio_ || !audio_->running()) return;
  audio_->play(frequency, duration, waveform, level);
}

void SoundEngine::update(const GameState& state, bool enabled) {
  if (!enabled) return;
  ambient(state);
  impact(state);
}

void SoundEngine::impact(const GameState& state) {
  const WildernessState* w = wilderness(state);
  if (!w || !w->impact || w->impact->id == lastImpact_) return;
  const HitEffect& hit = *w->impact;
  // Remembered even when too old to sound, so it never sounds late.
  lastImpact_ = hit.id;
  if (state.time - hit.at > kImpactAge) return;
  const ImpactRow* row = &kImpacts[std::size(kImpacts) - 1];
  for (const ImpactRow& r : kImpacts)
    if (r.type == hit.type) {
      row = &r;
      break;
    }
  tone(row->frequency, 0.13, row->waveform);
}

void SoundEngine::ambient(const GameState& state) {
  if (muted_ || !audio_ || !audio_->running() || state.time < nextAmbience_) return;
  nextAmbience_ = state.time + kAmbienceGap;
  if (std::fmod(state.time, world::dayLength) >= kNightFrom) {
    tone(2300, 0.045, "sine", 0.004);
    tone(3100, 0.06, "sine", 0.003);
  } else {
    tone(1450 + std::sin(state.time) * 240, 0.1, "sine", 0.004);
  }
  const Player& p = state.player;
  for (const Building& b : state.buildings)
    if (b.type == "campfire" && b.fuel > 0 && distance(p.x, p.y, b.x, b.y) <= kFireReach) {
      tone(95, 0.08, "triangle", 0.005);
      break;
    }
  if (std::optional<double> rain = lastRainAt(state); rain && state.time - *rain < kRainAfter)
    tone(360, 0.2, "triangle", 0.004);
}

void SoundEngine::load() {
  try {
    muted_ = store_.get(kMutedKey) == std::optional<std::string>("1");
  } catch (const StoreError&) {
    muted_ = false;  // the start-up notice already tells of a store that cannot be read
  }
}

bool SoundEngine::toggle() {
  muted_ = !muted_;
  unlock();
  try {
    store_.set(kMutedKey, muted_ ? "1" : "0");
    return true;
  } catch (const StoreError&) {
    return false;
  }
}

}  // namespace qiongli
