// The example door's unit test: a whole call on the in-memory platform
// (klinkum-door-testing), with a DOOR.SYS in a directory of its own. Any
// test framework will do; this one needs none.
#include <klinkum/testing.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "hello.h"

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  std::cerr << "FAILED: " << what << "\n";
  ++failures;
}

void Write(const std::string& name, const std::string& lines) { std::ofstream(name, std::ios::binary) << lines; }

std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hello-door-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The configuration names the drop file; DOOR.SYS's first 20 lines are
  // all this door needs (port, speed, the caller's name, the minutes left).
  Write("DOOR.CFG", "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
  Write("DOOR.SYS",
        "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nANN SMITH\r\nTOWN\r\n555\r\n555\r\n"
        "PW\r\n10\r\n5\r\n01-01-27\r\n3600\r\n60\r\nGR\r\n");

  const klinkum::TestCallResult call =
      klinkum::RunTestCall(hello::Config(), hello::Door, {.keys = "Blue\ry\r"});
  const std::string text = klinkum::WithoutAnsiSequences(call.sent);
  Expect(call.ended, "the call ends");
  Expect(text.find("Hello, ANN!") != std::string::npos, "the greeting names the caller");
  Expect(text.find("Blue it is.") != std::string::npos, "the answer comes back");
  Expect(text.find("minutes left.") != std::string::npos, "the box shows the minutes left");
  Expect(text.find("Thank you for using Hello Door") != std::string::npos, "the farewell");
  Expect(Read("Hello.LOG").find("favourite colour: Blue") != std::string::npos, "the log has the colour");

  // No answer: the door ends the call without the farewell.
  const klinkum::TestCallResult silent = klinkum::RunTestCall(hello::Config(), hello::Door);
  Expect(klinkum::WithoutAnsiSequences(silent.sent).find("Thank you") == std::string::npos,
         "a caller who does not answer is ended silently");

  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  std::cout << (failures == 0 ? "hello-door-test: passed\n" : "hello-door-test: failed\n");
  return failures == 0 ? 0 : 1;
}
