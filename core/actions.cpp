/*
 * Maps named player actions to the rules that carry them out. A caller finds a row by id, button
 * attribute or key and hands it to runAction, which fills in fallbacks and calls the row's
 * handler; the handlers turn text arguments into typed ones and pass them on to the rules. A craft
 * count or a point that cannot be read becomes NaN, so the rule itself refuses it. The finders
 * scan one list, core rows first and then module rows, and prefer a row that has a handler.
 */
#include "core/actions.h"

#include "core/crafting.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/survival.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qiongli {
namespace {

// Stands for a missing or unreadable value; it fails the range and finiteness checks in
// craftBatch, placementBlocker and plantBlocker, so a typo is refused instead of acting on a
// default.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Any given count goes to craftBatch, even 1, so its stricter rules apply: whole numbers only, and
// no tools or unique items. Without a count, craft also accepts building recipes and answers with
// the type to place.
ActionResult craftRow(GameState& s, const ActionArgs& a) {
  if (a.has("count")) return craftBatch(s, a.get("craft"), a.number("count", kNaN));
  return craft(s, a.get("craft"));
}

ActionResult buildRow(GameState& s, const ActionArgs& a) {
  Point at = a.point("at", {kNaN, kNaN});
  // Snapping comes before build so that the reach and spacing checks see the final position. NaN
  // survives it, so an unreadable point is still refused.
  if (a.has("snap")) at = snapToGrid(at);
  return build(s, a.get("building"), at.x, at.y);
}

ActionResult plantRow(GameState& s, const ActionArgs& a) {
  // The test is for presence, not validity: an unreadable "at" reaches plant as NaN and is
  // refused, while an absent one lets plant pick a spot near the player.
  if (a.has("at")) return plant(s, a.point("at", {kNaN, kNaN}));
  return plant(s);
}

ActionResult transferRow(GameState& s, const ActionArgs& a, std::string_view direction) {
  if (a.get("selected").empty()) return {};
  return transfer(s, a.get("selected"), a.get("item"), direction, a.number("count", 1));
}

ActionResult fuelRow(GameState& s, const ActionArgs& a) {
  if (a.has("building")) return stationAction(s, "fuel", a.get("building"));
  return addFuelNearby(s);
}

ActionResult dismantleRow(GameState& s, const ActionArgs& a) {
  if (a.get("selected").empty()) return {.reason = "请先选择设施"};
  return dismantle(s, a.get("selected"));
}

// The interact control: a module may answer it first (a resident to talk to
// inside a village), else the nearest thing in reach.
ActionResult interactRow(GameState& s, const ActionArgs&) {
  // The first module to return a result ends the search, so installation order decides between two
  // that would both answer.
  for (const Module* m : modules())
    if (m->on.interact)
      if (auto r = m->on.interact(s)) return *r;
  return interact(s);
}

ActionResult meditateNearby(GameState& s, const ActionArgs&) {
  // No radius is passed here; stationAction applies the reach check, so a distant campfire leads
  // to a refusal.
  const Building* fire = nearestOf(s, "campfire");
  return stationAction(s, "meditate", fire ? fire->id : std::string());
}

bool stationCloses(const ActionArgs& a) {
  const StationRow* row = findStation(a.get("station"));
  return row && row->closes;
}

// The core's own actions. Columns: id, button attribute, feature, handler,
// what follows, arguments, key.
constexpr ActionRow kActions[] = {
    {.id = "craft", .attribute = "craft", .run = craftRow,
     .params = {{.name = "craft", .shown = "RECIPE"}, {.name = "count", .shown = "N", .kind = Arg::number, .optional = true, .option = true}}},
    {.id = "batch", .attribute = "batch", .run = [](GameState& s, const ActionArgs& a) { return craftBatch(s, a.get("batch"), camp::batchLimit); },
     .params = {{.name = "batch", .shown = "RECIPE"}}},
    {.id = "build", .run = buildRow,
     .params = {{.name = "building", .shown = "TYPE"}, {.name = "at", .shown = "X,Y", .kind = Arg::point},
                {.name = "snap", .kind = Arg::flag, .optional = true, .option = true}}},
    {.id = "plant", .run = plantRow, .params = {{.name = "at", .shown = "X,Y", .kind = Arg::point, .optional = true}}},
    {.id = "use", .attribute = "use", .run = [](GameState& s, const ActionArgs& a) { return useItem(s, a.get("use")); },
     .params = {{.name = "use", .shown = "ITEM"}}},
    {.id = "research", .attribute = "research", .run = [](GameState& s, const ActionArgs& a) { return research(s, a.get("research")); },
     .params = {{.name = "research", .shown = "TECH"}}},
    {.id = "station", .attribute = "station",
     .run = [](GameState& s, const ActionArgs& a) { return stationAction(s, a.get("station"), a.get("selected")); },
     .params = {{.name = "selected", .shown = "BUILDING"}, {.name = "station", .shown = "ACTION"}}, .closes = stationCloses},
    {.id = "transfer", .attribute = "transfer",
     .run = [](GameState& s, const ActionArgs& a) { return transferRow(s, a, a.get("transfer")); },
     .params = {{.name = "transfer", .shown = "in|out"}, {.name = "item", .shown = "ITEM"},
                {.name = "count", .shown = "N", .kind = Arg::number, .optional = true, .fallback = "1"}}},
    {.id = "store", .run = [](GameState& s, const ActionArgs& a) { return transferRow(s, a, "in"); },
     .params = {{.name = "selected", .shown = "BUILDING"}, {.name = "item", .shown = "ITEM"}, {.name = "count", .shown = "N", .kind = Arg::number}}},
    {.id = "take", .run = [](GameState& s, const ActionArgs& a) { return transferRow(s, a, "out"); },
     .params = {{.name = "selected", .shown = "BUILDING"}, {.name = "item", .shown = "ITEM"}, {.name = "count", .shown = "N", .kind = Arg::number}}},
    {.id = "repair", .attribute = "repair", .run = [](GameState& s, const ActionArgs& a) { return repair(s, a.get("repair")); },
     .params = {{.name = "repair", .shown = "ITEM"}}},
    {.id = "dismantle", .run = dismantleRow, .follow = kSave | kCloseOnOk,
     .params = {{.name = "selected", .shown = "BUILDING"}}, .doId = "confirm-dismantle"},
    {.id = "fuel", .run = fuelRow, .follow = kSave | kOutdoors,
     .params = {{.name = "building", .shown = "BUILDING", .optional = true}}, .key = "KeyF"},
    {.id = "safety-fuel", .attribute = "safety-fuel",
     .run = [](GameState& s, const ActionArgs& a) { return stationAction(s, "fuel", a.get("safety-fuel")); },
     .params = {{.name = "safety-fuel", .shown = "CAMPFIRE"}}},
    {.id = "safety-food", .attribute = "safety-food", .run = [](GameState& s, const ActionArgs& a) { return useItem(s, a.get("safety-food")); },
     .params = {{.name = "safety-food", .shown = "ITEM"}}},
    {.id = "interact", .run = interactRow, .follow = kWorldOnly},
    {.id = "target", .attribute = "target", .run = [](GameState& s, const ActionArgs& a) { return interact(s, a.get("target")); },
     .follow = 0, .params = {{.name = "target", .shown = "OBJECT"}}},
    {.id = "recover", .run = [](GameState& s, const ActionArgs&) { return recover(s); }, .follow = kSave | kResume | kFresh},
    {.id = "meditate-nearby", .run = meditateNearby, .follow = kSave | kCloseOnOk},
};

bool carries(const std::map<std::string, std::string, std::less<>>& data, std::string_view name) {
  return data.find(name) != data.end();
}

}  // namespace

std::string ActionArgs::get(std::string_view name, std::string_view fallback) const {
  auto it = data.find(name);
  // A name that is present with an empty value returns that empty text, not the fallback.
  return it == data.end() ? std::string(fallback) : it->second;
}

double ActionArgs::number(std::string_view name, double fallback) const {
  auto it = data.find(name);
  if (it == data.end()) return fallback;
  // The whole text, a plain decimal number (the page's library has no
  // floating-point from_chars).
  const std::string& text = it->second;
  // strtod would skip leading spaces and read words such as "inf" or "nan"; testing the first
  // character rules those out.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+' || text[0] == '.'))
    return fallback;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "12a" and a lone "-" fail; the finiteness test rejects
  // overflow such as "1e999".
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return fallback;
  return v;
}

// Splits at the first comma and sends both halves through number(): "120,-40" gives (120, -40),
// while "3,4,5" leaves "4,5" for y and falls back, as does a space after the comma.
Point ActionArgs::point(std::string_view name, Point fallback) const {
  const std::string text = get(name);
  const auto comma = text.find(',');
  if (comma == std::string::npos) return fallback;
  ActionArgs parts{{{"x", text.substr(0, comma)}, {"y", text.substr(comma + 1)}}};
  const double x = parts.number("x", kNaN), y = parts.number("y", kNaN);
  if (!std::isfinite(x) || !std::isfinite(y)) return fallback;
  return {x, y};
}

std::vector<const ActionRow*> actionTable() {
  std::vector<const ActionRow*> rows;
  for (const ActionRow& r : kActions) rows.push_back(&r);
  for (const Module* m : modules())
    for (const ActionRow& r : m->actions) rows.push_back(&r);
  return rows;
}

// Either name matches, so "dismantle" and "confirm-dismantle" find the same row. A row without a
// handler is returned only when no matching row can run.
const ActionRow* findAction(std::string_view id) {
  const ActionRow* standIn = nullptr;
  for (const ActionRow* r : actionTable()) {
    const std::string_view doId = r->doId.empty() ? r->id : r->doId;
    if (r->id != id && doId != id) continue;
    if (r->run) return r;
    if (!standIn) standIn = r;
  }
  return standIn;
}

// When a button carries the attributes of several rows, table order decides, not the order of the
// map.
const ActionRow* findAttributeAction(const std::map<std::string, std::string, std::less<>>& data) {
  const ActionRow* standIn = nullptr;
  for (const ActionRow* r : actionTable()) {
    if (r->attribute.empty() || !carries(data, r->attribute)) continue;
    if (r->run) return r;
    if (!standIn) standIn = r;
  }
  return standIn;
}

const ActionRow* findKeyAction(std::string_view code) {
  for (const ActionRow* r : actionTable())
    if (!r->key.empty() && r->key == code) return findAction(r->id);
  return nullptr;
}

ActionResult notBuilt(const ActionRow& row) {
  return {.ok = false, .reason = std::string(row.feature.empty() ? "这项功能" : row.feature) + "尚未开放。"};
}

ActionResult runAction(GameState& s, const ActionRow& row, ActionArgs args) {
  if (!row.run) return notBuilt(row);
  // An argument given with an empty value counts as given and keeps it. For "transfer" without a
  // count, "1" is added before the handler runs.
  for (const Param& p : row.params)
    if (!p.fallback.empty() && !args.has(p.name)) args.data.emplace(std::string(p.name), std::string(p.fallback));
  return row.run(s, args);
}

// The "build" row gives "TYPE X,Y [--snap]", as a flag shows no value; the "transfer" row gives
// "in|out ITEM [N]", as its count is optional but positional.
std::string usageOf(const ActionRow& row) {
  std::string out;
  for (const Param& p : row.params) {
    std::string word;
    if (p.option) word = "--" + std::string(p.name) + (p.kind == Arg::flag ? "" : " " + std::string(p.shown));
    else word = std::string(p.shown);
    if (p.optional) word = "[" + word + "]";
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace qiongli
