/*
 * Tests the mapping between the panel's icon numbers 0 to 20 and the image values stored in a
 * record, the book-default stored form, and the parser for the icon text field.
 */
#include <gtest/gtest.h>

#include "catalog/properties/icon_numbers.h"

using namespace qk::catalog;

// Display value is number+2 for 1 to 10 and number+11 for 11 to 20, so 15 gives 26. Selected
// equals display for those numbers. 0 and anything outside 0 to 20 are automatic: display 2,
// selected 0.
TEST(PropertiesIcons, PanelNumbersAndRecordValues) {
    struct Case {
        int number;
        int display;  // record byte 146
        int selected; // record byte 147
    } cases[] = {
        {0, 2, 0},    {1, 3, 3},    {10, 12, 12}, {11, 22, 22},
        {15, 26, 26}, {20, 31, 31}, {21, 2, 0},   {-1, 2, 0}, // outside 0..20: automatic
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayIconValue(c.number), c.display) << c.number;
        EXPECT_EQ(selectedIconValue(c.number), c.selected) << c.number;
        int back = c.number >= 0 && c.number <= 20 ? c.number : 0;
        EXPECT_EQ(iconNumberOf(c.display), back) << c.number;
    }
}

// iconNumberOf inverts the two ranges: 3 to 12 and 22 to 31 map back. Everything else, including
// the automatic 2, reads as 0.
TEST(PropertiesIcons, RecordValuesShownAsNumbers) {
    struct Case {
        int value, number;
    } cases[] = {{0, 0},   {1, 0},   {2, 0},   {3, 1},  {12, 10}, {13, 0}, {21, 0},
                 {22, 11}, {26, 15}, {31, 20}, {32, 0}, {36, 0},  {37, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(iconNumberOf(c.value), c.number) << c.value;
}

// The stored default is the number for 0 to 10 and number+9 for 11 to 20, so 15 is stored as 24.
TEST(PropertiesIcons, BookDefaultsAsStored) {
    struct Case {
        int number;
        int stored;
    } cases[] = {{0, 0}, {4, 4}, {10, 10}, {11, 20}, {15, 24}, {20, 29}};
    for (const auto& c : cases) {
        EXPECT_EQ(defaultIconStored(c.number), c.stored);
        EXPECT_EQ(defaultIconNumber(static_cast<std::uint8_t>(c.stored)), c.number);
        // A new entry's image is the stored default + 2: the same as applying the number.
        EXPECT_EQ(c.stored + 2, displayIconValue(c.number));
    }
}

// Surrounding spaces are accepted. Empty, non-numeric, trailing junk, negative or above 20 all
// read as 0.
TEST(PropertiesIcons, FieldTexts) {
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"15", 15}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"21", 0}, {"-3", 0}, {"5x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(readIconField(c.text), c.number) << c.text;
}
