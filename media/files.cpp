// Binary files on POSIX descriptors.
#include "media/files.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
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

// Opens without waiting: a named pipe would block open() until a writer comes. Only a
// regular file is kept, and it is switched back to blocking reads.
int OpenRegular(const std::string& name, int flags) {
  if (name.empty()) return -1;
  int fd = open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (!IsRegular(fd) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The file a name stands for once every symbolic link on the way is followed; the name
// itself when it is no link (or a dangling one: the file is made where it points).
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return path;
    target[n] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.find_last_of('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder; the rename itself has been made.
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

// Opens and locks the temporary file of a write. A writer that renamed the file away
// while this one waited for the lock leaves a name without that file: open it anew.
int LockTemporary(const std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
      // A link in the temporary file's place is nobody's file: it must not redirect the write.
      if (errno == ELOOP && unlink(temp.c_str()) == 0) continue;
      return -1;
    }
    while (flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) {
        close(fd);
        return -1;
      }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lstat(temp.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    close(fd);
  }
  return -1;
}

} // namespace

FileHandle OpenOrCreate(const std::string& name, int64_t& size) {
  size = 0;
  int fd = OpenRegular(name, O_RDWR);
  if (fd < 0 && !name.empty()) fd = OpenRegular(name, O_RDWR | O_CREAT);
  if (fd < 0) return NoFile;
  size = SizeOf(fd);
  return fd;
}

FileHandle OpenForRead(const std::string& name, int64_t& size) {
  size = 0;
  int fd = OpenRegular(name, O_RDONLY);
  if (fd < 0) return NoFile;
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t maxBytes) {
  int64_t size = 0;
  const FileHandle file = OpenForRead(path, size);
  if (file == NoFile) return false;
  if (size > maxBytes) {
    CloseFile(file);
    return false;
  }
  bytes.assign(static_cast<size_t>(size), 0);
  const int64_t got = ReadAt(file, 0, bytes.data(), size);
  CloseFile(file);
  bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
  return true;
}

bool ReadTextFile(const std::string& path, std::string& text, int64_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, maxBytes)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

bool WriteFileAtomic(const std::string& name, const void* data, int64_t count) {
  if (name.empty() || count < 0) return false;
  const std::string target = FollowLinks(name);
  const std::string temp = target + ".tmp";
  int fd = LockTemporary(temp);
  if (fd < 0) return false;
  // Keep the target's permissions when it exists.
  struct stat st {};
  mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = ftruncate(fd, 0) == 0 && WriteAt(fd, 0, data, count) == count &&
            fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  // Closing releases the lock only now, so no writer takes the name while it is renamed.
  close(fd);
  return ok && SyncFolder(FolderOf(target));
}
