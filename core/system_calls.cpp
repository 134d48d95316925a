// The files of a run, through POSIX.
#include "system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace homog::sys {

OpenedFile open_file(const std::string& name, Access access) {
  // O_NONBLOCK: the open of a FIFO or a device returns at once; O_NOCTTY: a
  // terminal does not become the run's.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (access) {
    case Access::read: flags |= O_RDONLY; break;
    case Access::write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Access::append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, true};
  }
  // A regular file never waits; the flag would only be carried along.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {fd, false};
}

long read_file(int descriptor, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptor, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool write_file(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(descriptor, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool close_file(int descriptor) { return ::close(descriptor) == 0 || errno == EINTR; }

}  // namespace homog::sys
