// The telnet stream of a socket the BBS hands over.
//
// The BBS negotiated the session before the door started, so the door only
// reads past what the peer still sends: IAC IAC is the data byte 255, every
// other command (with its option byte) and every subnegotiation up to
// IAC SE is dropped; an IAC before a byte that is no command is taken as
// those two data bytes (a peer that sends 255 undoubled); CR NUL and CR LF
// are the caller's Enter, one CR. A command or a CR pair cut by a read
// boundary is finished by the next read. Nothing here touches a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/charset.h"

namespace klinkum {

/// Where the input filter stands between two reads.
struct TelnetInput {
  enum class Stage : uint8_t { kData, kCommand, kOption, kSub, kSubCommand } stage = Stage::kData;
  bool afterCr = false;  // a NUL or LF right after CR belongs to it
};

/// Filters `length` bytes at `in` into `out`, which has room for one byte
/// more (an IAC left over from the read before may come out as data);
/// returns how many data bytes `out` holds.
size_t FilterTelnetInput(TelnetInput& state, const uint8_t* in, size_t length, uint8_t* out);

/// `bytes` as telnet data: every 255 doubled.
std::string TelnetOutput(const std::string& bytes);

/// What the line carries for the door's `text`: the text in the caller's set,
/// as telnet data on a telnet stream.
std::string LineBytes(const std::string& text, CharacterSet set, bool telnet);

}  // namespace klinkum
