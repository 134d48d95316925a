// The streams of the files of the working directory: a stream buffer of its
// own over the descriptor that run.cpp opened, so that a file is opened
// without waiting on it and every failed read or write is seen by the stream.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

namespace homog {

class FileBuffer : public std::streambuf {
 public:
  FileBuffer() = default;
  // Takes the descriptor (-1: no file, which reads as empty and takes no write).
  FileBuffer(int descriptor, bool output);
  FileBuffer(FileBuffer&& other) noexcept;
  FileBuffer& operator=(FileBuffer&& other) noexcept;
  ~FileBuffer() override;

  bool is_open() const { return descriptor_ >= 0; }
  // Writes what is left in the buffer and closes the file; false when either
  // fails or no file was open.
  bool close();

 protected:
  // A failing read throws, which the stream turns into badbit.
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_buffer();
  void take(FileBuffer& other) noexcept;

  int descriptor_ = -1;
  bool output_ = false;
  std::unique_ptr<char[]> buffer_;
};

// A file read. One that could not be opened reads as an empty one; one that
// is there but no regular file has failed (badbit) before its first read.
class InputFile : public std::istream {
 public:
  InputFile(int descriptor, bool unreadable);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  bool is_open() const { return buffer_.is_open(); }

 private:
  FileBuffer buffer_;
};

// A file written. Without a file (not chosen, or one that could not be
// opened) every write fails.
class OutputFile : public std::ostream {
 public:
  OutputFile();
  explicit OutputFile(int descriptor);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  bool is_open() const { return buffer_.is_open(); }
  // Writes what is left and closes the file; a failure (or no file) sets
  // failbit.
  void close();

 private:
  FileBuffer buffer_;
};

}  // namespace homog
