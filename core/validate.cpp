#include "core/validate.h"

#include "core/registry.h"
#include "core/tables.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qiongli {

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  // Continuation bytes add nothing; four-byte sequences are surrogate pairs.
  // Written without branches, so the compiler runs it on whole vectors.
  for (unsigned char c : text) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  return units;
}

bool inRange(const Json& value, double low, double high) {
  if (!value.is_number()) return false;
  double v = value.get<double>();
  return std::isfinite(v) && low <= v && v <= high;
}

bool isWhole(const Json& value, double low, double high) {
  return inRange(value, low, high) && std::trunc(value.get<double>()) == value.get<double>();
}

bool shortText(const Json& value, std::size_t maxUnits) {
  return value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= maxUnits;
}

// A scan, as the object keeps its members in order and has few of them.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  for (const auto& [k, v] : object.get_ref<const Json::object_t&>())
    if (sameId(k, key)) return &v;
  return nullptr;
}

bool memberInRange(const Json& object, std::string_view key, double low, double high) {
  const Json* v = member(object, key);
  return v && inRange(*v, low, high);
}

bool inRange(Members& members, std::string_view key, double low, double high) {
  const Json* v = members[key];
  return v && inRange(*v, low, high);
}

bool memberIs(const Json& object, std::string_view key, std::string_view text) {
  const Json* v = member(object, key);
  return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

bool isList(const Json& j, std::size_t max) { return j.is_array() && j.size() <= max; }

bool textListOk(const Json* list) {
  if (!list || !isList(*list, 3000)) return false;
  for (const Json& t : *list)
    if (!shortText(t, 80)) return false;
  return true;
}

namespace {

std::string_view textOf(const std::string& text) { return text; }

// Whether two objects of a checked list share an id: filed by id, cheaper
// than sorting them, and a load checks every map's.
bool repeatedId(const Json& list) {
  IdIndex<std::string, &textOf> seen(list.size());
  for (const Json& o : list)
    if (seen.insert(&(*member(o, "id")).get_ref<const std::string&>())) return true;
  return false;
}

}  // namespace

// Nodes, buildings and their ids.
const char* mapProblem(const Json& r) {
  const Json* nodes = member(r, "nodes");
  if (!nodes || !isList(*nodes, 1500)) return "资源地图数据无效";
  for (const Json& n : *nodes) {
    if (!n.is_object()) return "资源地图数据无效";
    // Asked for in the order the game writes a node.
    Members m(n);
    const Json* id = m["id"];
    const Json* type = m["type"];
    if (!id || !id->is_string() || !type || !type->is_string() ||
        !NODES().contains(type->get_ref<const std::string&>()) || !inRange(m, "x", 0, world::width) ||
        !inRange(m, "y", 0, world::height) || !inRange(m, "hp", 0, 10))
      return "资源地图数据无效";
    const Json* available = m["available"];
    if (!available || !available->is_boolean() || !inRange(m, "respawnAt")) return "资源地图数据无效";
  }
  const Json* buildings = member(r, "buildings");
  if (!buildings || !isList(*buildings, 300)) return "营地数据无效";
  for (const Json& b : *buildings) {
    if (!b.is_object()) return "营地数据无效";
    Members m(b);
    const Json* id = m["id"];
    const Json* type = m["type"];
    if (!id || !id->is_string() || !type || !type->is_string() ||
        !BUILDINGS().contains(type->get_ref<const std::string&>()) || !inRange(m, "x", 0, world::width) ||
        !inRange(m, "y", 0, world::height) || !inRange(m, "fuel", 0, 300) || !inRange(m, "readyAt") ||
        !inRange(m, "stored", 0, 30) || !inRange(m, "productionAt"))
      return "营地数据无效";
  }
  if (repeatedId(*nodes) || repeatedId(*buildings)) return "地图对象编号重复";
  return nullptr;
}

// Each stored map is checked as the record with the map's own members laid
// over it: the map check, the checks of the modules that keep map data, and
// its fog list.
const char* storedMapsProblem(const Json& r, const Json& worlds, int version) {
  for (auto it = worlds.begin(); it != worlds.end(); ++it) {
    if (!it.value().is_object()) return "区域存档无效";
    Json overlay = r;
    for (auto m = it.value().begin(); m != it.value().end(); ++m) overlay[m.key()] = m.value();
    if (const char* p = mapProblem(overlay)) return p;
    for (const Module* m : modules(Order::check))
      if (m->save.storedMaps && m->validate && version >= m->save.checkFrom)
        if (const char* p = m->validate(overlay, version)) return p;
    if (!textListOk(member(it.value(), "explored"))) return "区域迷雾数据无效";
  }
  return nullptr;
}

}  // namespace qiongli
