// Output files that are never half written: the text goes to a temporary
// file in the same folder, which commit() renames over the target once it
// is complete. Until then the old file, if any, stays as it was; a file
// that is abandoned (error, or no commit before destruction) is removed.
// The temporary file takes the old file's mode, else the usual mode for new
// files. Failures carry the name and the system's reason, taken at the spot.
#pragma once

#include <memory>
#include <ostream>
#include <string>

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; false (and error()) when it cannot be made.
  bool open();
  // Where the text goes; writes after a failure are dropped.
  std::ostream& stream();
  // Flushes, closes and renames over the target; false (and error()) when
  // any write, the close or the rename failed. The temporary is gone after.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void abandon();

  const std::string& path() const { return path_; }
  // "NAME: reason" of the first failure; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  class Buffer;
  void fail(const std::string& name, int code);

  std::string path_;
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

// The whole text into the file through AtomicFile; false and the reason in
// *error when it could not be written.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);
