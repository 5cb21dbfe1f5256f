// Save slots: the keys of a slot, the rotation of backups and checkpoints on
// every write, the order a journey is looked for at start-up, and the recovery
// points the restore panel lists. No key is ever deleted.
#pragma once

#include "core/state.h"
#include "persist/store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// ".name" from the page's "slot" parameter: only a-z, A-Z, 0-9, "_" and "-"
// are kept, at most 32 of them; an absent or empty parameter gives no suffix.
std::string slotSuffix(std::optional<std::string_view> parameter);

struct SaveKeys {
  std::string main;
  std::vector<std::string> older;  // the read-only keys of versions 8 down to 2
  std::string backup() const { return main + ".backup"; }
  std::string checkpoint(int n) const { return main + ".checkpoint" + std::to_string(n); }
  std::string previousJourney() const { return main + ".previous-journey"; }
};
SaveKeys saveKeys(std::string_view suffix);

inline constexpr std::string_view kControlsKey = "qiongli.controls.v3";
inline constexpr std::string_view kMutedKey = "qiongli.audio.muted";
inline constexpr std::string_view kQuestKey = "qiongli.ui.quest";
inline constexpr std::string_view kToolbarKey = "qiongli.ui.camp-toolbar";

// Texts this writer already parsed, with their world time: the displaced main
// text and checkpoint 1 are usually texts it wrote itself, so an autosave
// parses only its new text. Holds a few texts; nothing is ever trusted that
// was not parsed here first.
class SaveMemo {
 public:
  std::optional<double> timeOf(const std::string& text);
  void remember(const std::string& text, double time);

 private:
  struct Entry {
    std::string text;
    double time;
  };
  std::vector<Entry> entries_;  // newest last, at most 4
};

// The writes of one operation over several keys. Each write remembers what
// the key held; undo() puts it back, newest first, as far as the store lets
// it. A key that held nothing keeps what was written: no key is ever deleted.
class KeyWrites {
 public:
  explicit KeyWrites(KeyValueStore& store) : store_(store) {}
  // Reads what the key holds, then writes; StoreError from either.
  void set(const std::string& key, std::string_view value);
  // The same when the caller has just read what the key holds.
  void set(const std::string& key, std::string_view value, std::optional<std::string> held);
  void undo() noexcept;

 private:
  KeyValueStore& store_;
  std::vector<std::pair<std::string, std::string>> replaced_;
};

// Validates the text, keeps the displaced readable text as the backup and rolls
// the checkpoints, then writes. Throws SaveRefused or StoreError; a refused
// text is never stored, and a write that fails puts back what the earlier
// ones replaced.
void writeSaveWithBackups(KeyValueStore& store, const SaveKeys& keys, const std::string& text,
                          SaveMemo* memo = nullptr);

struct LoadedSave {
  std::optional<GameState> state;
  std::string source;      // the key it came from
  bool recovered = false;  // from a backup, checkpoint or previous-journey key
  bool migrated = false;   // from an older release's key
  bool damaged = false;    // an entry could not be read or parsed
  bool unreachable = false;  // the store itself could not be reached
};
LoadedSave loadFirstReadable(KeyValueStore& store, const SaveKeys& keys);

struct RecoveryPoint {
  std::string key;
  double time = 0;
  std::int64_t level = 1;
  std::string text;
};
std::vector<RecoveryPoint> listRecoveryPoints(KeyValueStore& store, const SaveKeys& keys);

}  // namespace qiongli
