// The sign list is data the choosers show as they stand: exact texts, exact order.
#include <gtest/gtest.h>

#include "SignCatalogue.h"
#include "TextFacts.h"

TEST(SignCatalogue, HoldsTheTwelveTextsInChooserOrder) {
    ASSERT_EQ(SignCatalogue.size(), SignEntries.size());
    for (std::size_t i = 0; i < SignEntries.size(); ++i)
        EXPECT_EQ(SignCatalogue[i], SignEntries[i]) << "entry " << i;
    EXPECT_EQ(SignCatalogue[AquariusIndex].substr(0, 9), "水瓶座");
}

TEST(SignCatalogue, KnowsWhichIndexesHaveAnEntry) {
    const struct {
        SignIndex index;
        bool valid;
    } cases[] = {{-1, false}, {0, true}, {11, true}, {12, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const auto& c : cases) EXPECT_EQ(IsSignIndex(c.index), c.valid) << "index " << c.index;
}
