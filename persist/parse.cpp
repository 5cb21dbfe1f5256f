#include "persist/parse.h"

#include "core/journey.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tables.h"
#include "core/world.h"
#include "persist/save.h"

#include <cmath>
#include <set>

namespace qiongli {
namespace {

[[noreturn]] void refuse(const char* message) { throw SaveRefused(message); }

// Whether lists and objects nest deeper than the limit, counted before the
// reader sees the text: the reader, the record's copies and the writer each
// go one call deeper per level, and the page's stack is small.
bool nestedTooDeep(std::string_view text) {
  std::size_t depth = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char c = *p++;
    if (c == '"') {
      // On to the closing quote, stepping over escaped characters.
      while (p != end && *p != '"') {
        if (*p == '\\' && ++p == end) break;
        ++p;
      }
      if (p != end) ++p;
    } else if (c == '[' || c == '{') {
      if (++depth > kNestingLimit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// ---- the core checks --------------------------------------------------------

bool headerOk(const Json& r) {
  if (!r.is_object()) return false;
  const Json* version = member(r, "version");
  if (!version || !isWhole(*version, 2, 9)) return false;
  const Json* level = member(r, "level");
  if (!level || !isWhole(*level, 1, 9)) return false;
  const Json* status = member(r, "status");
  if (!status || !status->is_string()) return false;
  const auto& st = status->get_ref<const std::string&>();
  if (st != "playing" && st != "dead" && st != "won") return false;
  return memberInRange(r, "time") && memberInRange(r, "seed", 0, 4294967295.0) &&
         memberInRange(r, "rng", 0, 4294967295.0);
}

bool playerOk(const Json& r) {
  const Json* p = member(r, "player");
  return p && p->is_object() && memberInRange(*p, "x", 0, world::width) &&
         memberInRange(*p, "y", 0, world::height) && memberInRange(*p, "hp", 0, 200) &&
         memberInRange(*p, "hunger", 0, 100) && memberInRange(*p, "clarity", 0, 100);
}

bool inventoryOk(const Json& r) {
  const Json* inv = member(r, "inventory");
  if (!inv || !inv->is_object()) return false;
  for (auto it = inv->begin(); it != inv->end(); ++it)
    if (!ITEMS().contains(it.key()) || !isWhole(it.value(), 0, 9999)) return false;
  return true;
}

bool durabilityOk(const Json& r) {
  const Json* d = member(r, "durability");
  if (!d || !d->is_object()) return false;
  for (auto it = d->begin(); it != d->end(); ++it) {
    const ItemRow* item = ITEMS().find(it.key());
    if (!item || item->durability <= 0 || !inRange(it.value(), 0, item->durability)) return false;
  }
  return true;
}

bool techOk(const Json& r) {
  const Json* t = member(r, "tech");
  if (!t || !t->is_array()) return false;
  std::set<std::string> seen;
  for (const Json& id : *t)
    if (!id.is_string() || !TECHS().contains(id.get<std::string>()) || !seen.insert(id.get<std::string>()).second)
      return false;
  return true;
}

bool survivalNumbersOk(const Json& r) {
  for (const char* key : {"insight", "resonance", "ecology", "messageSeq", "torchFuel", "darkTime", "enemyClock",
                          "attackCooldown", "interactCooldown", "meditationCooldown"})
    if (!memberInRange(r, key)) return false;
  return true;
}

bool statsOk(const Json& r) {
  const Json* s = member(r, "stats");
  if (!s || !s->is_object()) return false;
  for (const char* key : {"gathered", "crafted", "planted", "nights", "defeated"})
    if (!memberInRange(*s, key)) return false;
  return true;
}

bool exploreListsOk(const Json& r) {
  for (const char* key : {"discoveries", "visited", "explored", "crafted"})
    if (!textListOk(member(r, key))) return false;
  return true;
}

bool journalOk(const Json& r) {
  const Json* j = member(r, "journal");
  if (!j || !isList(*j, 80)) return false;
  for (const Json& e : *j)
    if (!e.is_object() || !memberInRange(e, "day") || !member(e, "text") || !shortText(e["text"], 500)) return false;
  return true;
}

// All checks on the parsed record, in the order the game runs them.
void validate(Json& r, int v) {
  if (!playerOk(r)) refuse("角色数据无效");
  if (!inventoryOk(r)) refuse("背包数据无效");
  if (!durabilityOk(r)) refuse("工具数据无效");
  if (!techOk(r)) refuse("科技数据无效");
  if (const char* p = mapProblem(r)) refuse(p);
  if (!survivalNumbersOk(r)) refuse("生存状态无效");
  if (!statsOk(r)) refuse("旅程数据无效");
  if (!exploreListsOk(r)) refuse("探索数据无效");
  if (!journalOk(r)) refuse("日志数据无效");

  // The modules' checks in their order, as their save history asks.
  for (const Module* m : modules(Order::check)) {
    const SaveRules& rules = m->save;
    const bool present = r.contains(m->name);
    if (rules.droppedBelow && v < rules.droppedBelow) {
      r.erase(std::string(m->name));
      continue;
    }
    if (v < rules.checkFrom) continue;
    if (rules.requiredFrom && v >= rules.requiredFrom && !present) refuse(rules.missing);
    if (rules.whenPresent && !present) continue;
    if (m->validate)
      if (const char* p = m->validate(r, v)) refuse(p);
  }
  for (const char* key : {"torchOn", "chapterCompleted"}) {
    const Json* b = member(r, key);
    if (!b || !b->is_boolean()) refuse("存档状态无效");
  }
}

// Completion and migration: the core's own, then the same initialisers a new
// journey runs, in the completing order.
void complete(GameState& s) {
  s.version = world::version;
  s.channel.reset();
  for (Building& b : s.buildings)
    if (const BuildingRow* row = BUILDINGS().find(b.type); row && row->bagOnLoad && !b.inventory) b.inventory.emplace();
  JourneyOptions loading;
  loading.loading = true;
  for (const Module* m : modules(Order::complete))
    if (m->initialise) m->initialise(s, loading);
}

}  // namespace

void resetTransient(GameState& s) {
  s.enemies.clear();
  s.path.clear();
  s.fx.clear();
  s.channel.reset();
  s.action.reset();
  s.target.reset();
  s.request.reset();
  s.motion.reset();
  s.message.reset();
  s.player.walk = 0;
}

Json readRecord(std::string_view text) {
  if (utf16Length(text) > kSaveLimit) refuse("存档大小无效");
  if (nestedTooDeep(text)) refuse("存档层级过深");
  try {
    return parseJson(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double alike: the reader's own text.
    throw SaveRefused(e.what());
  }
}

int checkRecord(Json& record) {
  if (!headerOk(record)) refuse("不是受支持的穹砾生存存档");
  const int version = static_cast<int>(record["version"].get<double>());
  validate(record, version);
  return version;
}

GameState recordToState(const Json& record) {
  GameState s;
  readJson(record, s);
  for (Sections::Entry& e : s.sections) {
    const Module* m = findModule(e.name);
    if (m && m->load && e.section.raw()) {
      // A copy: the load replaces the box that holds the JSON.
      Json raw = *e.section.raw();
      m->load(e.section, raw);
    }
  }
  complete(s);
  resetTransient(s);
  return s;
}

namespace {

GameState read(std::string_view text) {
  Json record = readRecord(text);
  const int version = checkRecord(record);
  GameState s = recordToState(record);

  // An older text is taken only as what it becomes: what it upgrades to must
  // pass this version's checks, or the journey could never be saved again.
  // Its refusal is the upgraded text's.
  if (version < world::version) {
    Json upgraded = parseJson(serializeState(s));
    if (!headerOk(upgraded)) refuse("不是受支持的穹砾生存存档");
    validate(upgraded, world::version);
  }
  return s;
}

}  // namespace

GameState parseSave(std::string_view text) {
  try {
    return read(text);
  } catch (const SaveRefused&) {
    throw;
  } catch (const std::exception& e) {
    // A check that missed a case (a member of the wrong type, say) still ends
    // in a refusal: callers go on past refusals only.
    throw SaveUnchecked(e.what());
  }
}

}  // namespace qiongli
