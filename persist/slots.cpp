/*
 * Keeps a journey in a key-value store as a main text with a backup and three spaced checkpoints,
 * and finds the first readable one again. A save is parsed first, then the old main is copied to
 * the backup and perhaps the checkpoints, and the new main goes in last. KeyWrites remembers the
 * texts it replaced so that a failure part way can be rolled back, and SaveMemo spares parsing
 * texts whose time is known.
 */
#include "persist/slots.h"

#include "persist/parse.h"

#include <algorithm>

namespace qiongli {
namespace {

constexpr std::size_t kSuffixLimit = 32;
constexpr double kCheckpointGap = 60;

std::optional<GameState> tryParse(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    return parseSave(*text);
  } catch (const SaveRefused&) {
    return std::nullopt;
  }
}

// The world time of a readable text, or nothing for a missing or broken one.
std::optional<double> readableTime(const std::optional<std::string>& text, SaveMemo* memo) {
  if (!text || text->empty()) return std::nullopt;
  if (memo)
    if (auto t = memo->timeOf(*text)) return t;
  std::optional<GameState> s = tryParse(text);
  if (!s) return std::nullopt;
  // Only readable texts are remembered; a broken one is parsed again each time.
  if (memo) memo->remember(*text, s->time);
  return s->time;
}

}  // namespace

// A text asked for again is kept longest: the first checkpoint is read at
// every save and would otherwise be pushed out by the saves themselves.
std::optional<double> SaveMemo::timeOf(const std::string& text) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->text != text) continue;
    std::rotate(it, it + 1, entries_.end());
    return entries_.back().time;
  }
  return std::nullopt;
}

void SaveMemo::remember(const std::string& text, double time) {
  if (timeOf(text)) return;
  entries_.push_back({text, time});
  // The front entry is the one unasked for longest, since timeOf moves a hit to the back.
  if (entries_.size() > 4) entries_.erase(entries_.begin());
}

std::string slotSuffix(std::optional<std::string_view> parameter) {
  if (!parameter || parameter->empty()) return "";
  std::string kept;
  for (char c : *parameter) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (allowed && kept.size() < kSuffixLimit) kept += c;
  }
  // "a/b c" gives ".abc", while "///" gives a bare ".", still a different slot from the empty
  // suffix.
  return "." + kept;
}

SaveKeys saveKeys(std::string_view suffix) {
  SaveKeys keys;
  keys.main = "qiongli.survival.v9" + std::string(suffix);
  // Newest version first, because loadFirstReadable takes the first text it can read.
  for (int v = 8; v >= 2; --v) keys.older.push_back("qiongli.survival.v" + std::to_string(v) + std::string(suffix));
  return keys;
}

void KeyWrites::set(const std::string& key, std::string_view value) { set(key, value, store_.get(key)); }

void KeyWrites::set(const std::string& key, std::string_view value, std::optional<std::string> held) {
  if (held && *held == value) return;
  // Recorded before the write, so undo also covers a write that fails midway. A key that held
  // nothing is not recorded, and undo leaves it as written.
  if (held) replaced_.emplace_back(key, std::move(*held));
  store_.set(key, value);
}

void KeyWrites::undo() noexcept {
  for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
    try {
      store_.set(it->first, it->second);
    } catch (...) {
      // Best effort: the store that failed the operation may fail this too.
    }
  }
  replaced_.clear();
}

void writeSaveWithBackups(KeyValueStore& store, const SaveKeys& keys, const std::string& text, SaveMemo* memo) {
  // Parsing comes before any write: a text that could not be loaded again throws here and the
  // store stays untouched.
  const double nextTime = parseSave(text).time;
  const std::optional<std::string> old = store.get(keys.main);
  if (old && *old == text) return;
  KeyWrites writes(store);
  try {
    if (readableTime(old, memo)) {
      writes.set(keys.backup(), *old);
      const std::optional<std::string> one = store.get(keys.checkpoint(1));
      const std::optional<double> first = readableTime(one, memo);
      // With the first checkpoint at time 100, a save at 159 leaves the checkpoints alone and one
      // at 160 moves them. A time before 100 moves them too.
      if (!first || nextTime - *first >= kCheckpointGap || nextTime < *first) {
        // The readable checkpoints move down a place, the oldest first. An
        // unreadable one is never copied: it is the place the newer ones
        // move into.
        const std::optional<std::string> two = store.get(keys.checkpoint(2));
        std::vector<const std::string*> down{&*old};
        if (first) down.push_back(&*one);
        if (readableTime(two, memo)) down.push_back(&*two);
        const std::optional<std::string>* held[] = {&one, &two, nullptr};
        // With all three readable, two goes to place 3, one to place 2 and the old main to place
        // 1. If one is broken, two stays in place 2, where set finds it unchanged, and the old
        // main fills place 1.
        for (std::size_t i = down.size(); i-- > 0;) {
          const std::string key = keys.checkpoint(static_cast<int>(i) + 1);
          // The held text is passed as a copy, so the move inside set cannot empty a text that
          // down still points to.
          if (held[i]) writes.set(key, *down[i], *held[i]);
          else writes.set(key, *down[i]);
        }
      }
    }
    // Last, so the old main stays in place until its copies are written.
    writes.set(keys.main, text, old);
  } catch (...) {
    writes.undo();
    throw;
  }
  if (memo) memo->remember(text, nextTime);
}

LoadedSave loadFirstReadable(KeyValueStore& store, const SaveKeys& keys) {
  LoadedSave out;
  std::vector<std::string> order{keys.main, keys.backup(), keys.checkpoint(1), keys.checkpoint(2),
                                 keys.checkpoint(3), keys.previousJourney()};
  const std::size_t companions = order.size();
  order.insert(order.end(), keys.older.begin(), keys.older.end());
  bool reached = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::optional<std::string> text;
    try {
      text = store.get(order[i]);
      reached = true;
    } catch (const StoreError&) {
      out.damaged = true;
      continue;
    }
    if (!text || text->empty()) continue;
    try {
      out.state = parseSave(*text);
    } catch (const SaveRefused&) {
      out.damaged = true;
      continue;
    }
    out.source = order[i];
    // Index 0 is the main text and sets neither flag, 1 to 5 are its companions, and 6 onwards are
    // the older versions' keys.
    out.recovered = i > 0 && i < companions;
    out.migrated = i >= companions;
    out.damaged = false;
    return out;
  }
  // Unreachable means every read threw; one answered read, even of a missing key, rules it out.
  out.unreachable = !reached;
  if (out.unreachable) out.damaged = false;
  return out;
}

std::vector<RecoveryPoint> listRecoveryPoints(KeyValueStore& store, const SaveKeys& keys) {
  std::vector<RecoveryPoint> points;
  for (const std::string& key : {keys.backup(), keys.checkpoint(1), keys.checkpoint(2), keys.checkpoint(3),
                                 keys.previousJourney()}) {
    std::optional<std::string> text;
    try {
      text = store.get(key);
    } catch (const StoreError&) {
      // A store failure gives an empty list, not the points found so far.
      return {};
    }
    if (std::optional<GameState> s = tryParse(text)) points.push_back({key, s->time, s->level, *text});
  }
  return points;
}

}  // namespace qiongli
