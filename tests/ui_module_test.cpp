// The seam, seen from a module that lives only in this test: a section, a
// row of each table, an action, an event and a panel, installed the way the
// installation list installs the game's own. It saves, loads, is checked,
// steps, answers the tool's `do` and opens its panel, and nothing outside this
// file knows it.

#include "core/journey.h"
#include "core/tick.h"
#include "core/crafting.h"
#include "core/validate.h"
#include "core/world.h"
#include "game/install.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/cli_support.h"
#include "tests/scoped_module.h"
#include "ui/app.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qiongli {
namespace {

// A small section of saved state ties the pieces together: the start hook makes it, each step adds
// elapsed time to growth, the action and the building event raise sprouts, and the panel reads
// them back. The hooks that work on a live journey reach the section through kGarden, while the
// validator looks at the raw JSON by name. The tests drive the same module through a tick, the
// save text, the command line and the page, and tell from the two numbers which hook ran.
struct GardenState {
  std::int64_t sprouts = 0;
  double growth = 0;
  friend bool operator==(const GardenState&, const GardenState&) = default;
  // The names become JSON keys and the visiting order becomes the order in the save, which the
  // first test matches as exact text.
  template <class S, class V> static void fields(S& s, V& v) { v("sprouts", s.sprouts); v("growth", s.growth); }
};
// The validator and the tests spell this name out again, so renaming the section means changing
// them too.
constexpr SectionKey<GardenState> kGarden{"herbGarden"};

constexpr ItemRow kItems[] = {{.id = "testHerb", .name = "试验草", .icon = "grass"}};
// The panel value has to match the id in kPanels, and the row's id is the type given to the plot
// that initialise places.
constexpr NodeRow kNodes[] = {{.id = "testPlot", .name = "试验田", .hp = 1, .panel = "garden"}};

// The section and the plot are checked separately because a journey may hold one without the
// other: a save stripped of its section still has its plot. Running this again neither resets the
// counts nor adds a second plot.
void initialise(GameState& s, const JourneyOptions&) {
  if (kGarden.absent(s)) kGarden.make(s);
  for (const MapNode& n : s.nodes)
    if (n.id == "garden-plot") return;
  s.nodes.push_back({.id = "garden-plot", .type = "testPlot", .x = world::spawn.x + 60, .y = world::spawn.y});
}

// Null accepts the save and a message refuses it. A missing section passes, since initialise can
// make it afterwards; a present one must be an object with sprouts from 0 to 100, so -1 is
// refused.
const char* validate(const Json& r, int) {
  const Json* g = member(r, "herbGarden");
  if (g && (!g->is_object() || !memberInRange(*g, "sprouts", 0, 100))) return "试验田数据无效";
  return nullptr;
}

void step(GameState& s, const StepInput& in) {
  if (GardenState* g = kGarden.in(s)) g->growth += in.dt;
}

ActionResult tend(GameState& s, const ActionArgs& a) {
  GardenState* g = kGarden.in(s);
  if (!g) return fail(s, "没有试验田");
  // The cast drops any fraction, so 2.9 would add 2. The herb given below stays at one whatever
  // the number.
  g->sprouts += static_cast<std::int64_t>(a.number("tend", 1));
  const Amount herb[] = {{"testHerb", 1}};
  give(s, herb);
  say(s, "照料了试验田。");
  return {.ok = true};
}
// The tool finds the action by its id, the page by the clicked attribute; the parameter name is
// the key tend reads its number under.
constexpr ActionRow kActions[] = {
    {.id = "tend", .attribute = "tend", .run = tend, .params = {{.name = "tend", .shown = "N", .kind = Arg::number}}}};

// Every building placed is a sprout more.
void built(GameState& s, Building&) {
  if (GardenState* g = kGarden.in(s)) g->sprouts += 1;
}

constexpr PanelRow kPanels[] = {{.id = "garden", .title = "试验田", .eyebrow = "测试", .build = [](const PanelContext& c) {
  const GardenState* g = kGarden.in(c.state);
  return PanelView{.body = "<p>嫩芽 " + std::to_string(g ? g->sprouts : 0) + "</p>"};
}}};

const Module kGardenModule{.name = "herbGarden",
                           .items = kItems,
                           .nodes = kNodes,
                           .initialise = initialise,
                           .validate = validate,
                           .load = loadSection<GardenState>,
                           .step = step,
                           .actions = kActions,
                           .on = {.built = built},
                           .panels = kPanels};
//                          step items nodes recipes techs check complete recover
constexpr Place kGardenPlace{20,  20,   20,   0,      0,    20,   20,      0};

class ModuleSeam : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  // Being a member, this is built anew for each test and after SetUpTestSuite, so the game's own
  // tables are installed before the module joins them.
  ScopedModule garden{kGardenModule, kGardenPlace};
};

TEST_F(ModuleSeam, ItsSectionIsMadeSavedCheckedAndLoaded) {
  GameState s = newJourney(5);
  ASSERT_NE(kGarden.in(s), nullptr);
  EXPECT_TRUE(ITEMS().contains("testHerb") && NODES().contains("testPlot"));
  tick(s, 0.1, {});
  EXPECT_DOUBLE_EQ(kGarden.in(s)->growth, 0.1);

  const std::string text = serializeState(s);
  EXPECT_NE(text.find(",\"herbGarden\":{\"sprouts\":0,\"growth\":0.1}}"), std::string::npos) << "saved last, in order";
  GameState back = parseSave(text);
  EXPECT_EQ(serializeState(back), text);

  Json broken = Json::parse(text);
  broken["herbGarden"]["sprouts"] = -1;
  try {
    parseSave(broken.dump());
    FAIL() << "a broken section loads";
  } catch (const SaveRefused& e) {
    EXPECT_STREQ(e.what(), "试验田数据无效");
  }
  // Removing the whole section also removes the bad -1, leaving a save that is merely older in
  // shape.
  broken.erase("herbGarden");
  EXPECT_NE(kGarden.in(parseSave(broken.dump())), nullptr) << "completed like a new journey";
}

TEST_F(ModuleSeam, ItsEventAndItsActionRunFromTheRulesAndTheTool) {
  GameState s = newJourney(5);
  for (auto [id, n] : {std::pair{"wood", 10}, {"stone", 10}, {"grass", 10}}) s.inventory[id] = n;
  ASSERT_TRUE(build(s, "campfire", s.player.x + 100, s.player.y).ok);
  EXPECT_EQ(kGarden.in(s)->sprouts, 1) << "the built event";

  const auto file = std::filesystem::path(::testing::TempDir()) / "qiongli-garden.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the tool opens the file.
  std::ofstream(file, std::ios::binary) << serializeState(s);
  clitest::CliRun run = clitest::cli({"do", "--load", file.string(), "tend", "2"});
  std::filesystem::remove(file);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "{\"ok\":true}\n");
  // The tool writes the new save to out and the action's result to err, so out parses as it
  // stands. One sprout from the campfire plus two from the command makes three.
  GameState after = parseSave(run.out);
  EXPECT_EQ(kGarden.in(after)->sprouts, 3);
  EXPECT_EQ(after.inventory.get("testHerb"), 1);
  EXPECT_NE(clitest::cli({"do", "--list"}).out.find("\ntend N\n"), std::string::npos);
}

TEST_F(ModuleSeam, ItsButtonAndItsPanelWorkInThePage) {
  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  App app(dom, surface, store);
  app.start();
  app.action("start");
  app.click({{"tend", "4"}});
  EXPECT_EQ(kGarden.in(app.state())->sprouts, 4);
  EXPECT_EQ(dom.toasts.back(), "照料了试验田。");
  EXPECT_NE(store.get(app.saveKeys().main).value_or("").find("\"herbGarden\":{\"sprouts\":4"), std::string::npos)
      << "saved after the action";

  // Walking up to its plot opens its panel.
  app.state().player.x = world::spawn.x + 20;
  // The plot stands 60 to the right of spawn and the player is now at 20, leaving 40 between them.
  app.action("interact");
  EXPECT_EQ(dom.panel, "garden");
  EXPECT_NE(dom.panelHtml.find("<p>嫩芽 4</p>"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("试验田"), std::string::npos);
}

}  // namespace
}  // namespace qiongli
