// The files the headless commands read and write. An input must be a
// regular file: a FIFO would block the reader for ever and a folder reads
// as nothing. An output is written to a temporary file beside it and
// renamed into place only onto a regular file or a new name, so a device
// node, a symlink or the input itself is never replaced; "-" is standard
// output. Every refusal and failure is one line that says why.
#pragma once

#include <cstddef>
#include <string>

namespace glacitype::files {

// The output path that means standard output.
inline constexpr const char* kStandardOutput = "-";

// Opens a regular file for reading: its descriptor, or -1 with `error` set.
int OpenInput(const std::string& path, std::string& error);

// True when `path` may be written: standard output, a name that does not
// exist yet or a regular file that is not `input` (same device and inode).
bool CheckOutput(const std::string& path, const std::string& input, std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();   // an output never committed leaves nothing behind
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks `path` as CheckOutput does and creates the temporary file.
  bool Open(const std::string& path, const std::string& input, std::string& error);
  // A descriptor of the temporary file for a writer that closes it itself.
  int Descriptor() const;
  // Puts what was written in place: renamed onto the path, or copied to
  // standard output. False with `error` set; nothing is left behind.
  bool Commit(std::string& error);
  // The path as it appears in messages.
  const std::string& Path() const { return path_; }

 private:
  void Discard();

  std::string path_;
  std::string temporary_;   // empty for standard output: unlinked at once
  int fd_ = -1;
};

// Writes all of data; 0, or the errno of the write that failed.
int WriteAll(int fd, const void* data, std::size_t size);

// "PATH: reason" with the system's text for errno value `error`.
std::string SystemError(const std::string& path, int error);

}  // namespace glacitype::files
