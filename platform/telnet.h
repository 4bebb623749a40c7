// The telnet stream of a socket the BBS hands over.
//
// The BBS negotiated the session before the door started, so the door only
// reads past what the peer still sends: IAC IAC is the data byte 255, every
// other command (with its option byte) and every subnegotiation up to
// IAC SE is dropped; CR NUL and CR LF are the caller's Enter, one CR. A
// command or a CR pair cut by a read boundary is finished by the next
// read. Nothing here touches a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Where the input filter stands between two reads.
struct TelnetInput {
  enum class Stage : uint8_t { kData, kCommand, kOption, kSub, kSubCommand } stage = Stage::kData;
  bool afterCr = false;  // a NUL or LF right after CR belongs to it
};

/// Filters `length` bytes at `bytes` in place; returns how many data bytes
/// are left at the front.
size_t FilterTelnetInput(TelnetInput& state, uint8_t* bytes, size_t length);

/// `bytes` as telnet data: every 255 doubled.
std::string TelnetOutput(const std::string& bytes);
