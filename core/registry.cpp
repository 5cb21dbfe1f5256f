/*
 * Keeps a catalogue of declared modules and, apart from it, the installed ones, each a copy paired
 * with its Place. A change to the installed list rebuilds the sorted orders, so walking one costs
 * no sorting. Module pointers handed out hold only until their list next changes.
 */
#include "core/registry.h"

#include <algorithm>
#include <array>
#include <climits>

namespace qiongli {
namespace {

struct Installed {
  Module module;
  Place place;
};

struct Registry {
  std::vector<Installed> list;
  // Indexed by the value of Order, so its length must match the enumerators. The pointers aim into
  // list, whose elements move as it grows or erases, so sort() must follow each change.
  std::array<std::vector<const Module*>, 9> orders;

  int rank(const Installed& m, Order order) const {
    switch (order) {
      // One rank for all, so the stable sort leaves them as installed.
      case Order::install: return 1;
      case Order::step: return m.place.step;
      case Order::items: return m.place.items;
      case Order::nodes: return m.place.nodes;
      case Order::recipes: return m.place.recipes;
      case Order::techs: return m.place.techs;
      case Order::check: return m.place.check;
      case Order::complete: return m.place.complete;
      case Order::recover: return m.place.recover;
    }
    return 0;
  }

  // Every order is sorted once per change; ties keep the installation order.
  void sort() {
    for (std::size_t o = 0; o < orders.size(); ++o) {
      const auto order = static_cast<Order>(o);
      std::vector<const Installed*> taking;
      for (const Installed& m : list)
        if (rank(m, order) > 0) taking.push_back(&m);
      // Steps 2, 0, 1 for modules A, B, C give C, A.
      std::stable_sort(taking.begin(), taking.end(),
                       [&](const Installed* a, const Installed* b) { return rank(*a, order) < rank(*b, order); });
      orders[o].clear();
      for (const Installed* m : taking) orders[o].push_back(&m->module);
    }
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

std::vector<Module>& catalogue() {
  // Created on first use, so a declaration made during static initialisation finds it ready
  // whichever unit starts first.
  static std::vector<Module> list;
  return list;
}

}  // namespace

bool declareModule(const Module& module) {
  // A repeated name is kept too, but declaredModule finds the first.
  catalogue().push_back(module);
  return true;
}

const Module* declaredModule(std::string_view name) {
  for (const Module& m : catalogue())
    if (m.name == name) return &m;
  return nullptr;
}

std::vector<std::string_view> declaredModules() {
  std::vector<std::string_view> names;
  for (const Module& m : catalogue()) names.push_back(m.name);
  return names;
}

void installModule(const Module& module, const Place& place) {
  Registry& r = registry();
  auto same = std::find_if(r.list.begin(), r.list.end(), [&](const Installed& m) { return m.module.name == module.name; });
  // Replacing in place keeps the module's position, and so its section's rank in the save.
  if (same != r.list.end()) *same = {module, place};
  else r.list.push_back({module, place});
  r.sort();
}

void uninstallModule(std::string_view name) {
  Registry& r = registry();
  std::erase_if(r.list, [&](const Installed& m) { return m.module.name == name; });
  r.sort();
}

void clearModules() {
  registry().list.clear();
  registry().sort();
}

const Module* findModule(std::string_view name) {
  for (const Installed& m : registry().list)
    if (m.module.name == name) return &m.module;
  return nullptr;
}

const std::vector<const Module*>& modules(Order order) { return registry().orders[static_cast<std::size_t>(order)]; }

int sectionRank(std::string_view name) {
  const auto& list = registry().list;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].module.name == name) return static_cast<int>(i);
  // Ranks past any installed module, so Sections::at puts unknown names last, in order of arrival.
  return INT_MAX;
}

}  // namespace qiongli
