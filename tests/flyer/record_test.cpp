#include <gtest/gtest.h>

#include "flyer/flyer_record.h"

using namespace porchlit;

TEST(Record, BuiltinDefaultsRoundTripThroughImage) {
    FlyerRecord r = BuiltinDefaults();
    RecordImage image = ToImage(r);
    FlyerRecord back = FromImage(image);
    EXPECT_EQ(ToImage(back), image);
}
