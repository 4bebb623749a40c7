// A Windows BBS of our own, as small as one can be: it listens on a
// loopback port, takes one caller, writes DOOR32.SYS naming an inheritable
// duplicate of the caller's socket, starts the door with handles inherited,
// and after the door ends writes a line of its own to the caller.
//   test_bbs [/N:NODE] [/U:CALLER NAME] PORT DOOR32.SYS-PATH DOOR.EXE [ARGUMENT...]
// (node 1 and "John Doe" unless named; the caller's alias is the first name).
// It says "listening" once it takes calls and "door ended with N" at the end.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "test_bbs: %s failed (%lu, %d)\n", what, GetLastError(), WSAGetLastError());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string node = "1", name = "John Doe";
  while (argc > 1 && argv[1][0] == '/' && argv[1][1] != 0 && argv[1][2] == ':') {
    (argv[1][1] == 'N' ? node : name) = argv[1] + 3;
    argv++;
    argc--;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: test_bbs [/N:NODE] [/U:NAME] PORT DOOR32.SYS DOOR.EXE [ARGUMENT...]\n");
    return 2;
  }
  const std::string alias = name.substr(0, name.find(' '));
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail("WSAStartup");
  SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  if (listener == INVALID_SOCKET) return Fail("socket");
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(argv[1])));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Fail("bind");
  if (listen(listener, 1) != 0) return Fail("listen");
  std::printf("listening\n");
  std::fflush(stdout);
  SOCKET caller = accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) return Fail("accept");
  HANDLE handed = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(caller), GetCurrentProcess(),
                       &handed, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return Fail("DuplicateHandle");
  const std::string drop = "2\r\n" + std::to_string(reinterpret_cast<uintptr_t>(handed)) +
                           "\r\n38400\r\nTest BBS 1.0\r\n7\r\n" + name + "\r\n" + alias +
                           "\r\n100\r\n60\r\n1\r\n" + node + "\r\n";
  FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr || std::fwrite(drop.data(), 1, drop.size(), file) != drop.size()) return Fail("DOOR32.SYS");
  std::fclose(file);
  std::string commandLine;
  for (int i = 3; i < argc; ++i) commandLine += std::string(i > 3 ? " " : "") + "\"" + argv[i] + "\"";
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION door = {};
  if (!CreateProcessA(argv[3], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &door))
    return Fail("CreateProcess");
  WaitForSingleObject(door.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(door.hProcess, &code);
  std::printf("door ended with %lu\n", code);
  CloseHandle(handed);
  const std::string back = "\r\nBack at Test BBS.\r\n";
  send(caller, back.data(), static_cast<int>(back.size()), 0);
  shutdown(caller, SD_SEND);
  closesocket(caller);
  return static_cast<int>(code);
}
