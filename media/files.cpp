// Binary files on POSIX descriptors.
#include "media/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t SizeOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  return st.st_size;
}

bool IsRegular(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

FileHandle OpenOrCreate(const std::string& name, int64_t& size) {
  size = 0;
  if (name.empty()) return NoFile;
  int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return NoFile;
  if (!IsRegular(fd)) {
    close(fd);
    return NoFile;
  }
  size = SizeOf(fd);
  return fd;
}

FileHandle OpenForRead(const std::string& name, int64_t& size) {
  size = 0;
  if (name.empty()) return NoFile;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NoFile;
  if (!IsRegular(fd)) {
    close(fd);
    return NoFile;
  }
  size = SizeOf(fd);
  return fd;
}

int64_t ReadAt(FileHandle file, int64_t offset, void* buffer, int64_t count) {
  if (file < 0 || offset < 0 || count <= 0) return 0;
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = pread(file, out + done, static_cast<size_t>(count - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t WriteAt(FileHandle file, int64_t offset, const void* buffer, int64_t count) {
  if (file < 0 || offset < 0 || count <= 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(file, in + done, static_cast<size_t>(count - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

void CloseFile(FileHandle file) {
  if (file >= 0) close(file);
}

bool CanRead(const std::string& name) {
  int64_t size = 0;
  FileHandle f = OpenForRead(name, size);
  if (f == NoFile) return false;
  CloseFile(f);
  return true;
}

bool WriteFileAtomic(const std::string& name, const void* data, int64_t count) {
  if (name.empty() || count < 0) return false;
  std::string temp = name + ".tmpXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // Keep the target's permissions when it exists; mkstemp makes 0600.
  struct stat st {};
  mode_t mode = stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = WriteAt(fd, 0, data, count) == count && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(temp.c_str(), name.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}
