/*
 * Pins down how raw drop-file text becomes numbers, ports, times and trimmed strings. The wider
 * conversions cap a value or give 0, while Int16Number and Int32Number throw; ErrorOf turns that
 * throw into a plain error number the tests can compare.
 */
#include "dropfiles/text_fields.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace {

// Halves round to the even neighbour: "2.5" gives 2 and "3.5" gives 4, while "2.51" is past the
// half and gives 3. Text without a leading number gives 0, and a huge one stops at 10^18.
TEST(NumericValue, TakesTheLeadingDecimalNumber) {
  struct Row {
    const char* text;
    int64_t expected;
  } rows[] = {
      {"", 0},          {"   ", 0},          {"abc", 0},       {"42", 42},
      {"  42  ", 42},   {"+7", 7},           {"-7", -7},       {"12abc", 12},
      {"12 34", 12},    {"COM1:", 0},        {"3.4", 3},       {"3.6", 4},
      {"2.5", 2},       {"3.5", 4},          {"2.51", 3},      {"-2.5", -2},
      {"-3.5", -4},     {"7.", 7},           {".5", 0},        {"- 5", 0},
      {"4294967295", 4294967295LL},
      {"99999999999999999999999999", 1000000000000000000LL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NumericValue(row.text), row.expected);
  }
}

// Returns 0 when the step does not throw. The failure must carry no location, because a conversion
// cannot know which format called it.
int16_t ErrorOf(void (*step)()) {
  try {
    step();
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.location, kNoLocation);
    return failure.error;
  }
  return 0;
}

TEST(Int16Number, OverflowsOutsideSixteenBits) {
  EXPECT_EQ(Int16Number("32767"), 32767);
  EXPECT_EQ(Int16Number("-32768"), -32768);
  EXPECT_EQ(ErrorOf([] { Int16Number("32768"); }), 6);
  // Rounding comes before the range check: 32767.5 goes to the even 32768, one too many.
  EXPECT_EQ(ErrorOf([] { Int16Number("32767.5"); }), 6);
  EXPECT_EQ(ErrorOf([] { Int16Number("-32769"); }), 6);
  EXPECT_EQ(Int32Number("2147483647"), 2147483647);
  EXPECT_EQ(ErrorOf([] { Int32Number("4294967295"); }), 6);
}

TEST(CarriedNumber, HoldsOversizeValuesAtTheBound) {
  EXPECT_EQ(CarriedNumber("4294967295"), 2147483647);
  EXPECT_EQ(CarriedNumber("-9999999999"), -2147483647 - 1);
  EXPECT_EQ(CarriedNumber("17"), 17);
}

TEST(PortNumber, AcceptsOneToFifteen) {
  struct Row {
    const char* line;
    int16_t expected;
  } rows[] = {{"COM1:", 1}, {"COM15", 15}, {"COM16", 0}, {"COM0:", 0}, {"COM", 0},
              {"", 0},      {"COM-1", 0},  {"COM99999999999", 0}, {"XYZ4", 4},
              // A bare number is the port itself.
              {"1", 1},     {"15", 15},    {"0", 0},  {"16", 0}, {"0001", 1}, {"99999999999", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(PortNumber(row.line), row.expected);
  }
}

TEST(MinuteOfDay, TakesFirstAndLastTwoCharacters) {
  EXPECT_EQ(FieldMinuteOfDay("11:45"), 705);
  EXPECT_EQ(FieldMinuteOfDay("9:05"), 545);  // "9:" and "05"
  EXPECT_EQ(FieldMinuteOfDay(""), 0);
  // A single character serves as both the first and the last two: 7 x 60 + 7 = 427.
  EXPECT_EQ(FieldMinuteOfDay("7"), 427);
}

TEST(TrimBlanks, RemovesOnlyBlanks) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimLeadingBlanks("  a "), "a ");
  EXPECT_EQ(TrimTrailingBlanks("  a "), "  a");
}

}  // namespace
