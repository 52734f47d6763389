#include "common/ZarnCommon.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_EQ(queryParameter(frequency, {}).identifier, "frequency"); }
