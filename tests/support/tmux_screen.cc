/*
 * Replays a byte stream in a real 80 x 25 tmux pane and reads back the rows and cursor tmux shows.
 * The bytes go from CP437 to UTF-8 into a feed file, a detached session prints that file, and the
 * captured rows are turned back to CP437. The result is empty when the directory, the session or
 * the wait for the pane fails.
 */
#include "tests/support/tmux_screen.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/cp437_glyphs.h"

namespace {

constexpr const char* kFedTitle = "klinkum-fed";

// The exit status is dropped, so a command that fails without output looks like one that printed
// nothing.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// As the caller's terminal of the harness takes them: CP437 glyphs, form
// feed and ESC [2J clear and home.
std::string AsUtf8Terminal(const std::string& sent) {
  std::string out, recent;
  for (char c : sent) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x80) {
      out += Utf8Of(Cp437Glyph(b));
    } else if (b == '\f') {
      out += "\x1b[2J\x1b[H";
    } else {
      out += c;
    }
    // A window of the last four bytes, just long enough to match ESC [2J once its final byte has
    // been passed on.
    recent += c;
    if (recent.size() > 4) recent.erase(0, 1);
    if (recent == "\x1b[2J") out += "\x1b[H";
  }
  return out;
}

std::string Cp437Of(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: for E2 96 88 the mask is 0F, giving 2, then
    // 96, then 2588 (hex), the full block.
    char32_t glyph = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) glyph = (glyph << 6) | (utf8[i + k] & 0x3F);
    out += length == 1 ? static_cast<char>(b) : Cp437ByteOf(glyph);
    i += length;
  }
  return out;
}

}  // namespace

std::string TmuxMissing() {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) return "tmux is not installed";
  return "";
}

std::optional<TmuxScreen> ReplayInTmux(const std::string& sent) {
  char pattern[] = "/tmp/klinkum-tmux-XXXXXX";
  if (!mkdtemp(pattern)) return std::nullopt;
  const std::filesystem::path dir = pattern;
  {
    // A status line would take one of the 25 rows.
    std::ofstream(dir / "tmux.conf") << "set -g status off\n";
    // The title comes last: once the pane has it, the pane has all before it.
    std::ofstream(dir / "feed", std::ios::binary)
        << AsUtf8Terminal(sent) << "\x1b]2;" << kFedTitle << "\x1b\\";
  }
  // A private server on its own socket: nobody else's tmux is touched.
  const std::string tmux = "env -u TMUX tmux -u -S '" + (dir / "socket").string() + "' ";
  std::optional<TmuxScreen> screen;
  // The sleep keeps the pane open after cat ends, so there is still a screen to query.
  if (std::system((tmux + "-f '" + (dir / "tmux.conf").string() +
                   "' new-session -d -x 80 -y 25 \"cat '" + (dir / "feed").string() +
                   "'; exec sleep 120\" >/dev/null 2>&1")
                      .c_str()) == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool fed = false;
    while (!fed && std::chrono::steady_clock::now() < deadline) {
      fed = Run(tmux + "display-message -p '#{pane_title}' 2>/dev/null") == std::string(kFedTitle) + "\n";
      if (!fed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fed) {
      std::string rows = Cp437Of(Run(tmux + "capture-pane -p 2>/dev/null"));
      TmuxScreen shown;
      size_t start = 0;
      for (int row = 1; row <= 25; ++row) {
        size_t end = rows.find('\n', start);
        std::string line = rows.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        shown.text += line + (row < 25 ? "\n" : "");
        start = end == std::string::npos ? rows.size() : end + 1;
      }
      int x = 0, y = 0;
      std::sscanf(Run(tmux + "display-message -p '#{cursor_y} #{cursor_x}'").c_str(), "%d %d", &y, &x);
      // tmux counts from 0, and after a write in the last column it can report x as 80; the limit
      // keeps that at column 80.
      shown.cursor = {y + 1, std::min(x + 1, 80)};
      screen = shown;
    }
    // Also reached when the wait timed out, so the server does not outlive its socket's directory.
    std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
  }
  std::filesystem::remove_all(dir);
  return screen;
}
