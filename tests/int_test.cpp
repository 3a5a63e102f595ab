#include "Int.h"
#include <gtest/gtest.h>
#include <sstream>
TEST(Smoke, Dump) {
  std::ostringstream os; BigInt(4, 258).Dump(os); EXPECT_EQ(os.str(), "4: 0 0 1 2\n");
}
