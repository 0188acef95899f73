#include <gtest/gtest.h>
#include "engine/pcx.h"
TEST(Pcx, Empty) { EXPECT_EQ(DecodePcx({}).Width, 1); }
