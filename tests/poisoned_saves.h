// Texts that once threw past the reader, overflowed its stack or loaded only
// to write a text that is refused, each with the refusal it must now end in.
// The reader, the rotation and the restore list are all tried with them.
#pragma once

#include "core/journey.h"
#include "persist/save.h"

#include <string>
#include <vector>

namespace qiongli::poisoned {

struct Text {
  const char* what;
  std::string text;
  const char* message;
};

// A new journey's record (the game must be installed).
inline Json record() { return Json::parse(serializeState(newOdysseyJourney(20261022))); }

// A record as version 2 wrote it: none of the sections came yet.
inline Json versionTwo() {
  Json r = record();
  r["version"] = 2;
  for (const char* section : {"expansion", "wilderness", "living", "expedition", "homestead", "frontier", "odyssey",
                              "symbiosis", "settlements", "robotics", "rural", "campLiving"})
    r.erase(section);
  return r;
}

inline Json chestHolding(Json bag) {
  return {{"builtAt", 30}, {"id", "b0-3000"}, {"type", "chest"}, {"x", 1300}, {"y", 1600}, {"fuel", 0},
          {"readyAt", 105}, {"stored", 0},   {"productionAt", 30}, {"inventory", std::move(bag)}};
}

inline std::string nested(std::size_t depth, bool closed = true) {
  return std::string(depth, '[') + (closed ? std::string(depth, ']') : std::string());
}

inline std::vector<Text> texts() {
  std::vector<Text> out;
  {
    Json r = record();
    r["expedition"]["worlds"]["verdant"] = {
        {"nodes", {{{"id", "v1"}, {"type", 7}, {"x", 100}, {"y", 100}, {"hp", 1}, {"respawnAt", 0}, {"available", true}}}},
        {"buildings", Json::array()}, {"explored", Json::array()}, {"creatures", Json::array()}, {"savedAt", 10}};
    out.push_back({"a stored world's node whose type is a number", r.dump(), "资源地图数据无效"});
  }
  out.push_back({"lists 65 deep", nested(65), "存档层级过深"});
  out.push_back({"lists 10,000 deep", nested(10'000), "存档层级过深"});
  out.push_back({"lists 100,000 deep, never closed", nested(100'000, false), "存档层级过深"});
  {
    std::string text = record().dump();
    text.insert(text.size() - 1, ",\"deep\":" + nested(64));
    out.push_back({"a member 64 deep inside the record, 65 in all", text, "存档层级过深"});
  }
  // Older texts that would upgrade to a text this version refuses.
  {
    Json r = versionTwo();
    r["buildings"].push_back(chestHolding({{"wood", -1}}));
    out.push_back({"version 2, a chest holding -1 wood", r.dump(), "储物箱数据无效"});
    r["buildings"].back()["inventory"] = {{"gold", 1}};
    out.push_back({"version 2, a chest holding an unknown item", r.dump(), "储物箱数据无效"});
    r["buildings"].back()["inventory"] = {{"wood", 1e300}};
    out.push_back({"version 2, a chest holding 1e300 wood", r.dump(), "储物箱数据无效"});
  }
  {
    Json r = record();
    r["version"] = 3;
    for (const char* section : {"wilderness", "living", "expedition", "homestead", "frontier"}) r.erase(section);
    r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "campfire"}, {"x", 1300}, {"y", 1600},
                              {"fuel", 10}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}, {"baitAt", 40}});
    out.push_back({"version 3, bait on a campfire", r.dump(), "诱捕进度无效"});
  }
  return out;
}

}  // namespace qiongli::poisoned
