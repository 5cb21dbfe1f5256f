// The page-side game against the in-memory page.

#include "ui/app.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

TEST(App, FirstFrameDrawsAndSignalsReadyOnce) {
  MemoryDom dom;
  MemorySurface surface;
  surface.ratio = 2;
  App app(dom, surface);
  app.start();
  EXPECT_EQ(surface.bufferWidth, 2560);
  EXPECT_EQ(surface.bufferHeight, 1640);
  app.frameStep(16);
  app.frameStep(33);
  EXPECT_EQ(dom.events, std::vector<std::string>{"qiongli:ready"});
  EXPECT_EQ(surface.frames, 2);
  EXPECT_FALSE(surface.lastOps.empty());
  EXPECT_EQ(app.state().seed, 20261022u);
}

TEST(DrawList, InternsTextsOncePerPage) {
  DrawList list;
  list.begin();
  list.fillStyle("#365956");
  list.fillStyle("#365956");
  list.fillText("苔湾", 1, 2);
  EXPECT_EQ(list.freshTexts(), std::string("#365956\0苔湾\0", 15));
  list.begin();
  list.fillStyle("#365956");
  EXPECT_TRUE(list.freshTexts().empty()) << "known texts are not sent again";
  const std::vector<float> expected = {static_cast<float>(Op::FillStyle), 0};
  EXPECT_EQ(list.ops(), expected);
  EXPECT_EQ(list.textAt(1), "苔湾");
}

}  // namespace
}  // namespace qiongli
