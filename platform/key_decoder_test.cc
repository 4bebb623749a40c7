/*
 * Feeds byte strings to DecodeKeys and compares the keys that come back, first through a table of
 * terminal sequences, then step by step for a lone Esc. The caller owns the `pending` string, so a
 * test passes the same one to successive calls to carry an unfinished sequence across reads. A
 * last call with no bytes and `idle` set settles whatever still waits there.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

namespace klinkum {

namespace {

const std::string kEsc = "\x1B";
// Built from a count and a character because a literal starting with a zero byte would convert to
// an empty string.
std::string Ext(char scan) { return std::string(1, '\0') + scan; }

struct KeyCase {
  const char* name;
  std::vector<std::string> chunks;  // each fed separately, not idle
  std::vector<std::string> keys;    // after a final idle
};

TEST(DecodeKeys, TerminalSequencesBecomePcKeys) {
  // Modifiers fall away because number parsing stops at the first non-digit: ESC [ 15;5~ yields
  // 15, and 0x3B + 15 - 11 is 0x3F, plain F5. In the overlong row the 202 waiting bytes are cut to
  // ESC [ and a colon, so the later ";2~" still ends the sequence and only "q" is typed.
  const KeyCase cases[] = {
      {"letters and digits", {"aZ5 "}, {"a", "Z", "5", " "}},
      {"CR and LF are Enter", {"\r\n"}, {"\r", "\r"}},
      {"DEL and BS are Backspace", {"\x7F\x08"}, {"\b", "\b"}},
      {"lone Esc after idle", {kEsc}, {kEsc}},
      {"Esc Esc", {kEsc + kEsc}, {kEsc, kEsc}},
      {"Esc then Enter", {kEsc + "\r"}, {kEsc, "\r"}},
      {"xterm F1..F4", {"\x1BOP\x1BOQ\x1BOR\x1BOS"}, {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E)}},
      {"xterm F5..F10", {"\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~"},
       {Ext(0x3F), Ext(0x40), Ext(0x41), Ext(0x42), Ext(0x43), Ext(0x44)}},
      {"vt220 and rxvt F1..F5", {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~"},
       {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
      {"Linux console F1..F5", {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E"},
       {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
      {"cursor keys", {"\x1B[A\x1B[B\x1B[D\x1B[C"}, {Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)}},
      {"application cursor keys", {"\x1BOA\x1BOB\x1BOD\x1BOC"}, {Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)}},
      {"home in its forms", {"\x1B[H\x1B[1~\x1BOH\x1B[7~"}, {Ext(0x47), Ext(0x47), Ext(0x47), Ext(0x47)}},
      {"modifiers give the plain key", {"\x1B[1;2A\x1B[15;5~\x1B[1;2P\x1BOa\x1B[11^"},
       {Ext(0x48), Ext(0x3F), Ext(0x3B), Ext(0x48), Ext(0x3B)}},
      {"Alt by Esc prefix", {"\x1Bx\x1BX\x1Bn\x1BN"}, {Ext(0x2D), Ext(0x2D), Ext(0x31), Ext(0x31)}},
      {"Alt by meta bit", {"\xF8\xD8\xEE\xCE"}, {Ext(0x2D), Ext(0x2D), Ext(0x31), Ext(0x31)}},
      {"Alt by meta bit, sent as UTF-8", {"\xC3\xB8\xC3\x98\xC3\xAE\xC3\x8E"},
       {Ext(0x2D), Ext(0x2D), Ext(0x31), Ext(0x31)}},
      {"other Alt keys swallowed", {"\x1Bq\xE1z"}, {"z"}},
      {"unknown sequences swallowed whole", {"\x1B[3~\x1B[6;5~\x1B[24~\x1B[?1;2c\x1BOF\x1B[Zk"}, {"k"}},
      {"UTF-8 to code page 437", {"\xC3\xA4\xE2\x96\x88\xC2\xA3"}, {"\x84", "\xDB", "\x9C"}},
      {"UTF-8 without a PC glyph swallowed", {"\xE2\x82\xAC" "e"}, {"e"}},
      {"NUL swallowed", {std::string(1, '\0') + "a"}, {"a"}},
      {"split across reads", {"\x1B", "[", "1", "5", "~", "\xC3", "\xA4"}, {Ext(0x3F), "\x84"}},
      {"cut sequence dropped at idle", {"\x1B[1"}, {}},
      {"overlong sequence swallowed to its end",
       {"\x1B[" + std::string(200, '1'), ";2~q"}, {"q"}},
      {"broken sequence: the control byte survives", {"\x1B[1\r"}, {"\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each row, so bytes left by one case cannot change the next.
    std::string pending;
    std::vector<std::string> keys;
    for (const auto& chunk : c.chunks)
      for (auto& k : DecodeKeys(pending, chunk, false)) keys.push_back(k);
    // For "Esc Esc" the loop above delivers the first Esc, and this call releases the second.
    for (auto& k : DecodeKeys(pending, "", true)) keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
    // Holds for cut sequences too, since an idle decode takes at least one byte each time round.
    EXPECT_TRUE(pending.empty());
  }
}

TEST(DecodeKeys, EscWaitsUntilIdle) {
  std::string pending;
  EXPECT_TRUE(DecodeKeys(pending, kEsc, false).empty());
  EXPECT_EQ(pending, kEsc);
  // An empty read alone does not release the Esc; the flag does.
  EXPECT_EQ(DecodeKeys(pending, "", false), std::vector<std::string>{});
  EXPECT_EQ(DecodeKeys(pending, "", true), std::vector<std::string>{kEsc});
  // A UTF-8 lead byte alone is a meta-bit key once nothing follows.
  EXPECT_TRUE(DecodeKeys(pending, "\xD8", false).empty());
  // 0xD8 without its high bit is 0x58, the letter X, hence the Alt-X scan code 0x2D.
  EXPECT_EQ(DecodeKeys(pending, "", true), std::vector<std::string>{Ext(0x2D)});
}

}  // namespace

}  // namespace klinkum
