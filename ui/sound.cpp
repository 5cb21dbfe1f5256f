#include "ui/sound.h"

#include "persist/slots.h"

namespace qiongli {

void Sound::load() {
  try {
    muted_ = store_.get(kMutedKey) == std::optional<std::string>("1");
  } catch (const StoreError&) {
    muted_ = false;  // the start-up notice already tells of a store that cannot be read
  }
}

bool Sound::toggle() {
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
