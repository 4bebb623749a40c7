/* The floor for the door benchmark: the least a program on a serial line
 * can do. It opens the line the way the door does (COM1 names it), sends a
 * prompt, then sleeps in poll() and echoes each byte at once; it ends when
 * the other side hangs up. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  const char* path = getenv("COM1");
  if (path == NULL) return 2;
  int fd = open(path, O_RDWR | O_NOCTTY);
  if (fd < 0) return 2;
  struct termios saved, raw;
  if (tcgetattr(fd, &saved) != 0) return 2;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  if (write(fd, "> ", 2) != 2) return 2;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (write(fd, buffer, (size_t)n) != n) break;
  }
  tcsetattr(fd, TCSANOW, &saved);
  close(fd);
  return 0;
}
