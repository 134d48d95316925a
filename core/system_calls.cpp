// Files, the directory lock and the process settings, through POSIX.
#include "system_calls.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace homog::sys {

namespace {

// The stack of a thread that the run starts (the rows of parallel_rows, the
// solver's team). The deepest use measured, in sanitizer builds and with a
// stop thrown from a row, is 16 KiB with the thread's TLS: a sixteenth of it.
constexpr std::size_t kThreadStackSize = std::size_t{1} << 18;

}  // namespace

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

DirectoryLock lock_working_directory() {
  // The descriptor stays open for the life of the process: the lock is its.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DirectoryLock::unavailable;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return DirectoryLock::held;
  const bool taken = errno == EWOULDBLOCK;
  ::close(fd);
  return taken ? DirectoryLock::taken : DirectoryLock::unavailable;
}

void prepare_process() {
  std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
  // All threads allocate from the one arena of the process. An arena of a
  // thread's own reserves 64 MiB of address space at its first allocation,
  // which then is missing to the others under an address-space limit: a run
  // would fail under a limit above one it completes under.
  mallopt(M_ARENA_MAX, 1);
  // Every thread started from here on without attributes of its own (as a
  // std::thread is) takes this stack instead of one of the stack limit's size.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, kThreadStackSize) == 0) pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
#endif
}

}  // namespace homog::sys
