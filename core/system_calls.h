// The few calls to the operating system that a run makes: opening a file of
// the working directory without waiting on it, reading and writing it.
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

}  // namespace homog::sys
