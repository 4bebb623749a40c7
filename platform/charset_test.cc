/*
 * Checks the translation between code page 437 and a caller's character set in both directions,
 * and the choice of a set from locale variables or a name. Table tests trace each row's label or
 * input, so a failure tells which case broke. The round-trip test joins the directions: the
 * encoder's UTF-8 goes straight to the decoder, which rewrites the buffer in place and returns the
 * new length.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

TEST(EncodeForCaller, EachSetShowsTheDoorsText) {
  // 0xE9 is Theta in code page 437, so UTF-8 sends CE 98 and ASCII sends O; the e acute is 0x82.
  // Escape sequences and control bytes must come through unchanged in every set.
  const std::string text = "\x1B[1;33m\xC9\xCD\xBB\r\n\xB0\xDB \x82t\xE9\a\b\f\x7F";
  struct Row {
    const char* name;
    CharacterSet set;
    std::string sent;
  } rows[] = {
      {"CP437 as it is", CharacterSet::kCp437, text},
      {"UTF-8, controls and sequences unchanged", CharacterSet::kUtf8,
       "\x1B[1;33m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\xE2\x96\x91\xE2\x96\x88 \xC3\xA9t\xCE\x98\a\b\f\x7F"},
      {"ASCII look-alikes", CharacterSet::kAscii, "\x1B[1;33m+-+\r\n## etO\a\b\f\x7F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeForCaller(text, row.set), row.sent);
  }
}

// Every byte of the upper half: UTF-8 that decodes back to it, ASCII of
// one printable column.
TEST(EncodeForCaller, EveryUpperByteRoundTripsInUtf8AndIsPrintableInAscii) {
  for (int byte = 128; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string sent = EncodeForCaller(std::string(1, static_cast<char>(byte)), CharacterSet::kUtf8);
    // Fresh for each byte, so an unfinished character cannot leak into the next round.
    Utf8Input state;
    const size_t n = DecodeCallerInput(state, reinterpret_cast<unsigned char*>(sent.data()), sent.size());
    ASSERT_EQ(n, 1u);
    // Without the cast a signed char holding 0x82 would compare as -126, not 130.
    EXPECT_EQ(static_cast<uint8_t>(sent[0]), byte);
    const char ascii = AsciiLookAlike(static_cast<uint8_t>(byte));
    EXPECT_GE(ascii, ' ');
    EXPECT_LT(ascii, 127);
  }
}

TEST(AsciiLookAlike, BoxesBlocksAndAccents) {
  struct Row {
    uint8_t byte;
    char shown;
  } rows[] = {{0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'},
              {0xC5, '+'}, {0xCE, '+'}, {0xB0, '#'}, {0xB2, '#'}, {0xDB, '#'}, {0xDF, '#'},
              {0x82, 'e'}, {0x8E, 'A'}, {0x99, 'O'}, {0xA4, 'n'}, {0x81, 'u'}, {'x', 'x'}};
  for (const Row& row : rows) EXPECT_EQ(AsciiLookAlike(row.byte), row.shown) << int(row.byte);
}

// One state spans all reads, so a character may start in one and end in a later one. Each read is
// copied because decoding overwrites it.
std::vector<std::string> DecodeInReads(const std::vector<std::string>& reads) {
  Utf8Input state;
  std::vector<std::string> out;
  for (std::string bytes : reads) {
    bytes.resize(DecodeCallerInput(state, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
    out.push_back(bytes);
  }
  return out;
}

// A split character appears with its last byte: E2, 96, then 88 gives nothing for the middle read
// and 0xDB in the third.
TEST(DecodeCallerInput, CharactersBecomeTheirCp437Bytes) {
  struct Row {
    const char* name;
    std::vector<std::string> reads, keys;
  } rows[] = {
      {"ASCII and controls as they are", {"ab\r\x1B[A\b\x7F"}, {"ab\r\x1B[A\b\x7F"}},
      {"two- and three-byte characters", {"\xC3\xA9\xE2\x96\x88\xC2\xA3"}, {"\x82\xDB\x9C"}},
      {"split across reads", {"x\xE2", "\x96", "\x88y"}, {"x", "", "\xDBy"}},
      {"no CP437 byte: dropped", {"\xE2\x82\xAC" "e\xF0\x9F\x98\x80"}, {"e"}},
      {"a stray continuation or lead is nothing", {"\x80" "a\xFF\xC0\x80" "b"}, {"ab"}},
      {"a cut character loses to the next byte", {"\xE2\x96" "c"}, {"c"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeInReads(row.reads), row.keys);
  }
}

// An empty string counts as unset. "C" in the first place therefore wins over a UTF-8 language
// setting in the last.
TEST(LocaleCharacterSet, TheFirstSetVariableDecides) {
  struct Row {
    const char *all, *ctype, *lang;
    CharacterSet set;
  } rows[] = {
      {"", "", "en_US.UTF-8", CharacterSet::kUtf8},
      {"", "", "de_DE.utf8", CharacterSet::kUtf8},
      {"", "C.UTF-8", "C", CharacterSet::kUtf8},
      {"C", "", "en_US.UTF-8", CharacterSet::kCp437},
      {"", "", "", CharacterSet::kCp437},
      {"", "", "en_US.ISO-8859-1", CharacterSet::kCp437},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.all) + "|" + row.ctype + "|" + row.lang);
    EXPECT_EQ(LocaleCharacterSet(row.all, row.ctype, row.lang), row.set);
  }
}

TEST(CharacterSetNamed, NamesInAnyCase) {
  EXPECT_EQ(CharacterSetNamed("utf8"), CharacterSet::kUtf8);
  EXPECT_EQ(CharacterSetNamed("UTF-8"), CharacterSet::kUtf8);
  EXPECT_EQ(CharacterSetNamed("Cp437"), CharacterSet::kCp437);
  EXPECT_EQ(CharacterSetNamed("ascii"), CharacterSet::kAscii);
  // "AUTO" gives the same empty result as an unknown name, so the result alone cannot tell them
  // apart.
  EXPECT_EQ(CharacterSetNamed("AUTO"), std::nullopt);
  EXPECT_EQ(CharacterSetNamed("latin1"), std::nullopt);
  for (CharacterSet set : {CharacterSet::kCp437, CharacterSet::kUtf8, CharacterSet::kAscii})
    EXPECT_EQ(CharacterSetNamed(CharacterSetName(set)), set);
}

}  // namespace
