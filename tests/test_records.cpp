#include <gtest/gtest.h>

#include "records.h"

namespace homog {
namespace {

TEST(FixedOutput, Descriptors) {
  RecordFormat f("(I4,2X,12F7.1)");
  Record r;
  r << 1990 << 1.25f << -0.05f;
  EXPECT_EQ(f.render(r), "1990      1.3   -0.1");
}

}  // namespace
}  // namespace homog
