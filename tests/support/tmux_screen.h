// A second real terminal for the screens at the right margin: what the
// door sent, replayed into a tmux pane of 80 x 25 on a private server, and
// the pane read back. Terminals differ in where the cursor stands after the
// last column is written; tmux reads that state differently from libvterm.
#pragma once

#include <optional>
#include <string>
#include <utility>

struct TmuxScreen {
  std::string text;          // all rows as CP437, "\n" between them, trailing blanks cut
  std::pair<int, int> cursor;  // row, column counted from 1 (at most 80)
};

/// Why tmux cannot be used here (not installed), or empty.
std::string TmuxMissing();

/// The pane after `sent` (the bytes a BBS terminal received: CP437, form
/// feed clears); nothing when tmux failed.
std::optional<TmuxScreen> ReplayInTmux(const std::string& sent);
