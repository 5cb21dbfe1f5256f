#include "persist/parse.h"

#include "core/journey.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tables.h"
#include "core/world.h"

#include <cmath>
#include <set>

namespace qiongli {
namespace {

[[noreturn]] void refuse(const char* message) { throw SaveRefused(message); }

bool isList(const Json& j, std::size_t max) { return j.is_array() && j.size() <= max; }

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

// The map check: nodes, buildings and their ids. Also run on every stored map.
const char* mapProblem(const Json& r) {
  const Json* nodes = member(r, "nodes");
  if (!nodes || !isList(*nodes, 1500)) return "资源地图数据无效";
  for (const Json& n : *nodes) {
    if (!n.is_object()) return "资源地图数据无效";
    const Json* type = member(n, "type");
    const Json* id = member(n, "id");
    const Json* available = member(n, "available");
    if (!type || !type->is_string() || !NODES().contains(type->get<std::string>()) || !id || !id->is_string() ||
        !memberInRange(n, "x", 0, world::width) || !memberInRange(n, "y", 0, world::height) ||
        !memberInRange(n, "hp", 0, 10) || !memberInRange(n, "respawnAt") || !available || !available->is_boolean())
      return "资源地图数据无效";
  }
  const Json* buildings = member(r, "buildings");
  if (!buildings || !isList(*buildings, 300)) return "营地数据无效";
  for (const Json& b : *buildings) {
    if (!b.is_object()) return "营地数据无效";
    const Json* type = member(b, "type");
    const Json* id = member(b, "id");
    if (!type || !type->is_string() || !BUILDINGS().contains(type->get<std::string>()) || !id ||
        !id->is_string() || !memberInRange(b, "x", 0, world::width) || !memberInRange(b, "y", 0, world::height) ||
        !memberInRange(b, "fuel", 0, 300) || !memberInRange(b, "readyAt") || !memberInRange(b, "productionAt") ||
        !memberInRange(b, "stored", 0, 30))
      return "营地数据无效";
  }
  std::set<std::string> nodeIds, buildingIds;
  for (const Json& n : *nodes)
    if (!nodeIds.insert(n["id"].get<std::string>()).second) return "地图对象编号重复";
  for (const Json& b : *buildings)
    if (!buildingIds.insert(b["id"].get<std::string>()).second) return "地图对象编号重复";
  return nullptr;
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

bool textListOk(const Json* list) {
  if (!list || !isList(*list, 3000)) return false;
  for (const Json& t : *list)
    if (!shortText(t, 80)) return false;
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

const char* runValidator(std::string_view module, const Json& r, int version) {
  const Module* m = findModule(module);
  return m && m->validate ? m->validate(r, version) : nullptr;
}

// Stored maps: the record with the map's own members laid over it passes the
// map, expansion and wilderness checks, and its fog list is sound.
const char* storedMapsProblem(const Json& r, int version) {
  const Json* e = member(r, "expedition");
  if (!e || !e->is_object()) return nullptr;
  const Json* worlds = member(*e, "worlds");
  if (!worlds || !worlds->is_object()) return nullptr;
  for (auto it = worlds->begin(); it != worlds->end(); ++it) {
    if (!it.value().is_object()) return "区域存档无效";
    Json overlay = r;
    for (auto m = it.value().begin(); m != it.value().end(); ++m) overlay[m.key()] = m.value();
    if (const char* p = mapProblem(overlay)) return p;
    if (version >= 3)
      if (const char* p = runValidator("expansion", overlay, version)) return p;
    if (version >= 4)
      if (const char* p = runValidator("wilderness", overlay, version)) return p;
    if (!textListOk(member(it.value(), "explored"))) return "区域迷雾数据无效";
  }
  return nullptr;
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

  auto check = [&](std::string_view module) {
    if (const char* p = runValidator(module, r, v)) refuse(p);
  };
  if (v >= 3) check("expansion");
  if (v >= 4) check("wilderness");
  if (v >= 5 && !r.contains("expedition")) refuse("缺少远征进度");
  if (r.contains("expedition")) {
    check("expedition");
    if (const char* p = storedMapsProblem(r, v)) refuse(p);
  }
  if (r.contains("living")) check("living");
  if (v >= 6 && !r.contains("homestead")) refuse("缺少营地远征进度");
  if (r.contains("homestead")) check("homestead");
  if (v >= 7 && !r.contains("frontier")) refuse("缺少营地经营进度");
  if (r.contains("frontier")) check("frontier");
  if (v >= 8) check("odyssey");
  else r.erase("odyssey");
  if (v >= 9) check("symbiosis");
  else r.erase("symbiosis");
  // The checks that run during completion, each before its section is made.
  for (std::string_view module : {"settlements", "robotics", "rural", "campLiving"}) check(module);
  for (const char* key : {"torchOn", "chapterCompleted"}) {
    const Json* b = member(r, key);
    if (!b || !b->is_boolean()) refuse("存档状态无效");
  }
}

// Completion and migration: the same initialisers a new journey runs, in the
// loading order, plus the version-2 carry-on.
void complete(GameState& s, bool hadExpansion) {
  JourneyOptions loading;
  loading.loading = true;
  auto init = [&](std::string_view name) {
    if (const Module* m = findModule(name); m && m->initialise) m->initialise(s, loading);
  };
  init("symbiosis");
  init("expansion");
  if (!hadExpansion && s.chapterCompleted) {
    s.level = 3;
    if (s.status == "won") s.status = "playing";
    s.player.hp = std::max(s.player.hp, 120.0);
    s.journal.insert(s.journal.begin(), JournalEntry{day(s), "旧旅程已接续：星火为你开启了三级。"});
    if (s.journal.size() > world::journalLimit) s.journal.resize(world::journalLimit);
  }
  s.version = world::version;
  s.channel.reset();
  for (Building& b : s.buildings)
    if ((b.type == "chest" || b.type == "synthesizer" || b.type == "robotdock") && !b.inventory)
      b.inventory.emplace();
  for (std::string_view name :
       {"wilderness", "living", "expedition", "homestead", "frontier", "odyssey", "settlements", "robotics", "rural",
        "campLiving"})
    init(name);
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

GameState parseSave(std::string_view text) {
  if (utf16Length(text) > kSaveLimit) refuse("存档大小无效");
  Json record;
  try {
    record = Json::parse(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double alike: the reader's own text.
    throw SaveRefused(e.what());
  }
  if (!headerOk(record)) refuse("不是受支持的穹砾生存存档");
  const int version = static_cast<int>(record["version"].get<double>());
  validate(record, version);
  const bool hadExpansion = record.contains("expansion");

  GameState s;
  readJson(record, s);
  GameState::forEachSection(s, [&](std::string_view name, Section& section) {
    const Module* m = findModule(name);
    if (m && m->load && section.raw()) {
      Json raw = *section.raw();
      m->load(section, raw);
    }
  });
  complete(s, hadExpansion);
  resetTransient(s);
  return s;
}

}  // namespace qiongli
