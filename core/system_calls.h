// The few calls to the operating system that a run makes: opening a file of
// the working directory without waiting on it, reading and writing it, the
// lock on the working directory, and the settings of the process.
//
// Internal to core: the programs open files through run.h.
#pragma once

#include <cstddef>
#include <string>

namespace homog::sys {

enum class Access { read, write, append };

// A file opened by name: its descriptor, or -1 when it could not be opened or
// is no regular file (a directory, a FIFO, a device; a link to a regular file
// is one). A name that is there but no regular file is `irregular`; it was
// let go again without a read or a write. Nothing waits: a FIFO without a
// writer or a reader is no regular file either. An output is created (0666
// less the umask) or emptied, a read creates nothing.
struct OpenedFile {
  int descriptor = -1;
  bool irregular = false;
};
OpenedFile open_file(const std::string& name, Access access);

// Up to `size` bytes; 0 at end of file, -1 on an error.
long read_file(int descriptor, char* data, std::size_t size);
// All `size` bytes; false on an error (a full disk, the file-size limit).
bool write_file(int descriptor, const char* data, std::size_t size);
// False when the close reports an error of an earlier write.
bool close_file(int descriptor);

// The exclusive lock on the working directory, held until the process ends
// (the system lets it go at any end). `unavailable`: the file system has no
// such locks, and the run goes on without one.
enum class DirectoryLock { held, taken, unavailable };
DirectoryLock lock_working_directory();

// The settings of a program's process before its run: a write beyond the
// file-size limit fails (as on a full disk) instead of killing the process,
// the threads that the run starts get stacks of the size they use, and all
// of them allocate from one malloc arena. So the address space a run takes
// beyond its data is small and the same whatever the limit: a run that
// completes under an address-space limit completes under every larger one.
void prepare_process();

}  // namespace homog::sys
