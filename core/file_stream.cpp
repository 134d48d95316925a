// Stream buffers over the descriptors of the run's files.
#include "file_stream.h"

#include <ios>
#include <utility>

#include "system_calls.h"

namespace homog {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 13;

}  // namespace

FileBuffer::FileBuffer(int descriptor, bool output) : descriptor_(descriptor), output_(output) {
  if (descriptor_ < 0) return;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  if (output_) setp(buffer_.get(), buffer_.get() + kBufferSize);
}

void FileBuffer::take(FileBuffer& other) noexcept {
  std::streambuf::operator=(other);  // the get and put areas, in the buffer taken along
  descriptor_ = std::exchange(other.descriptor_, -1);
  output_ = other.output_;
  buffer_ = std::move(other.buffer_);
  other.setg(nullptr, nullptr, nullptr);
  other.setp(nullptr, nullptr);
}

FileBuffer::FileBuffer(FileBuffer&& other) noexcept : std::streambuf() { take(other); }

FileBuffer& FileBuffer::operator=(FileBuffer&& other) noexcept {
  if (this != &other) {
    close();
    take(other);
  }
  return *this;
}

FileBuffer::~FileBuffer() { close(); }

bool FileBuffer::write_buffer() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  const bool written = size == 0 || sys::write_file(descriptor_, pbase(), size);
  setp(buffer_.get(), buffer_.get() + kBufferSize);
  return written;
}

bool FileBuffer::close() {
  if (descriptor_ < 0) return false;
  const bool written = !output_ || write_buffer();
  const bool closed = sys::close_file(descriptor_);
  descriptor_ = -1;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  return written && closed;
}

FileBuffer::int_type FileBuffer::underflow() {
  if (descriptor_ < 0 || output_) return traits_type::eof();
  const long n = sys::read_file(descriptor_, buffer_.get(), kBufferSize);
  if (n < 0) throw std::ios_base::failure("read error");
  if (n == 0) return traits_type::eof();
  setg(buffer_.get(), buffer_.get(), buffer_.get() + n);
  return traits_type::to_int_type(*gptr());
}

FileBuffer::int_type FileBuffer::overflow(int_type c) {
  if (descriptor_ < 0 || !output_ || !write_buffer()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int FileBuffer::sync() {
  if (descriptor_ < 0 || !output_) return 0;
  return write_buffer() ? 0 : -1;
}

InputFile::InputFile(int descriptor, bool unreadable) : std::istream(nullptr), buffer_(descriptor, false) {
  init(&buffer_);
  if (unreadable) setstate(std::ios_base::badbit);
}

OutputFile::OutputFile() : std::ostream(nullptr) { init(&buffer_); }

OutputFile::OutputFile(int descriptor) : std::ostream(nullptr), buffer_(descriptor, true) { init(&buffer_); }

OutputFile::OutputFile(OutputFile&& other) noexcept : std::ostream(std::move(other)), buffer_(std::move(other.buffer_)) {
  set_rdbuf(&buffer_);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  std::ostream::operator=(std::move(other));
  buffer_ = std::move(other.buffer_);
  return *this;
}

void OutputFile::close() {
  if (!buffer_.close()) setstate(std::ios_base::failbit);
}

}  // namespace homog
