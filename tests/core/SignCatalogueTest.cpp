// The sign list is data the choosers show as they stand: exact texts, exact order.
#include <gtest/gtest.h>

#include "SignCatalogue.h"

// Pins the twelve chooser texts and their order, and checks that 0 and 11 count as sign indexes
// while -1, 12 and the int extremes do not.
TEST(SignCatalogue, HoldsTheTwelveTextsInChooserOrder) {
    constexpr std::array<std::string_view, 12> expected = {
        "水瓶座  1月21日-2月19日",   "双鱼座  2月20日-3月20日",   "白羊座  3月21日-4月19日",
        "金牛座  4月20日-5月20日",   "双子座  5月21日-6月21日",   "巨蟹座  6月21日-7月22日",
        "狮子座  7月23日-8月22日",   "处女座  8月23日-9月22日",   "天枰座  9月23日-10月22日",
        "天蝎座  10月23日-11月21日", "射手座  11月22日-12月21日", "摩羯座  12月22日-1月20日",
    };
    // Asserted, so that a shorter catalogue ends the test before the loop reads past its end.
    ASSERT_EQ(SignCatalogue.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(SignCatalogue[i], expected[i]) << "entry " << i;
    // Nine bytes are three characters, each taking three in UTF-8.
    EXPECT_EQ(SignCatalogue[AquariusIndex].substr(0, 9), "水瓶座");
}

TEST(SignCatalogue, KnowsWhichIndexesHaveAnEntry) {
    const struct {
        SignIndex index;
        bool valid;
    } cases[] = {{-1, false}, {0, true}, {11, true}, {12, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const auto& c : cases) EXPECT_EQ(IsSignIndex(c.index), c.valid) << "index " << c.index;
}
