/*
 * Feeds literal byte streams to the telnet input filter and the output encoder and compares the
 * exact bytes that come back. Input goes through Filtered, which keeps one filter state over a
 * list of chunks, so a chunk boundary in a case stands for a read boundary. A table holds one rule
 * per row, a second test cuts a mixed stream at each position, and the last one checks the
 * doubling of 255 on output.
 */
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Each chunk is filtered as one read, the state carried between them.
std::string Filtered(const std::vector<std::string>& chunks) {
  TelnetInput state;
  std::string out;
  for (const std::string& chunk : chunks) {
    // The second read of {"2\xFF", "35"} yields three bytes from two, because the held IAC comes
    // out as data first; without the extra byte the filter would write past the room.
    std::string room(chunk.size() + 1, '\0');
    const size_t kept = FilterTelnetInput(state, reinterpret_cast<const uint8_t*>(chunk.data()),
                                          chunk.size(), reinterpret_cast<uint8_t*>(room.data()));
    out.append(room.data(), kept);
  }
  return out;
}

struct InputCase {
  const char* name;
  std::vector<std::string> chunks;
  std::string keys;
};

TEST(TelnetInput, CommandsAndSubnegotiationsNeverBecomeKeys) {
  const std::string iac = "\xFF";
  // A hex escape takes in every hex digit after it, so "\xFF" "b" must stay two literals. Literals
  // with a NUL inside need the s suffix, or the string would end at that NUL.
  const InputCase cases[] = {
      {"plain keys", {"43\r"}, "43\r"},
      {"IAC IAC is 255", {"a" + iac + iac + "b"}, "a\xFF" "b"},
      {"IAC IAC split", {"a" + iac, iac + "b"}, "a\xFF" "b"},
      {"DO ECHO, WILL SGA", {"4" + iac + "\xFD\x01" + iac + "\xFB\x03" "3"}, "43"},
      {"option byte in the next read", {"4" + iac + "\xFD", "\x01" "3"}, "43"},
      {"IAC alone at the end of a read", {"4" + iac, "\xFE\x22" "3"}, "43"},
      {"NOP, AYT, GA carry no option", {iac + "\xF1" "x" + iac + "\xF6" "y" + iac + "\xF9"}, "xy"},
      {"window size subnegotiation",
       {"1" + iac + "\xFA\x1F\x00\x50\x00\x19"s + iac + "\xF0" "2"}, "12"},
      {"terminal type split in three",
       {"1" + iac + "\xFA\x18\x00xte"s, "rm" + iac, "\xF0" "2"}, "12"},
      {"IAC IAC inside a subnegotiation", {iac + "\xFA\x1F\x00"s + iac + iac + "\x00\x19"s + iac + "\xF0" "z"}, "z"},
      {"CR NUL is one CR", {"ab\r\0c"s}, "ab\rc"},
      {"CR LF is one CR", {"ab\r\nc"}, "ab\rc"},
      {"CR, then NUL in the next read", {"ab\r", "\0c"s}, "ab\rc"},
      {"CR CR LF", {"\r\r\n"}, "\r\r"},
      {"a lone LF stays", {"a\nb"}, "a\nb"},
      {"LF after CR and a command", {"\r" + iac + "\xF1\n"}, "\r"},
      // A peer that sends 255 undoubled: what follows is no command.
      {"IAC then a digit", {"2" + iac + "35"}, "2\xFF" "35"},
      {"IAC at the end of a read, then a digit", {"2" + iac, "35"}, "2\xFF" "35"},
      {"IAC then a letter", {iac + "a"}, "\xFF" "a"},
      {"IAC then CR NUL", {iac + "\r\0x"s}, "\xFF\rx"},
      {"IAC before the lowest command byte", {iac + "\xEB" "1"}, "\xFF\xEB" "1"},
      {"line-mode EOF is a command", {iac + "\xEC" "1"}, "1"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Filtered(c.chunks), c.keys);
  }
}

TEST(TelnetInput, EveryCutOfAStreamGivesTheSameKeys) {
  // Mixes a WILL command, a subnegotiation, a doubled 255, CR NUL and CR LF, so that the cuts
  // below fall inside each of them.
  const std::string stream = "J\xFF\xFB\x01o\xFF\xFA\x18\x00vt100\xFF\xF0\xFF\xFFn\r\0x\r\ny"s;
  const std::string keys = "Jo\xFFn\rx\ry";
  ASSERT_EQ(Filtered({stream}), keys);
  // Cuts at 0 and at the full size make one chunk empty: an empty read must yield nothing and
  // leave the state alone.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Filtered({stream.substr(0, cut), stream.substr(cut)}), keys);
  }
  // One byte per read puts several boundaries inside the same command, which a single cut cannot
  // do.
  std::vector<std::string> bytes;
  for (char c : stream) bytes.push_back(std::string(1, c));
  EXPECT_EQ(Filtered(bytes), keys);
}

TEST(TelnetOutput, DoublesEvery255AndNothingElse) {
  EXPECT_EQ(TelnetOutput(""), "");
  EXPECT_EQ(TelnetOutput("Jo\xFFn \xFF\xFF\r\n"), "Jo\xFF\xFFn \xFF\xFF\xFF\xFF\r\n");
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) s += static_cast<char>(i);
    return s;
  }();
  EXPECT_EQ(TelnetOutput(all), all);
}

}  // namespace
