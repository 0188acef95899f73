// Binary files read and written at explicit offsets, whole-file reads and durable writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using FileHandle = int;
constexpr FileHandle NoFile = -1;

// Largest file ReadWholeFile takes in: no content file comes near it, and a file that
// claims more is refused rather than allocated.
constexpr int64_t MaxWholeFileBytes = int64_t{256} << 20;

// Opens a regular file for reading and writing; when there is none, creates it empty.
// Returns NoFile when neither works; size is the file's length.
FileHandle OpenOrCreate(const std::string& name, int64_t& size);
// Opens a regular file for reading only; NoFile when it cannot be opened or is no regular
// file (a named pipe or a device is refused without waiting for a writer).
FileHandle OpenForRead(const std::string& name, int64_t& size);
// Seek from the start, then read or write; the number of bytes actually moved.
int64_t ReadAt(FileHandle file, int64_t offset, void* buffer, int64_t count);
int64_t WriteAt(FileHandle file, int64_t offset, const void* buffer, int64_t count);
void CloseFile(FileHandle file);
// True when name is not empty and names a regular file that can be opened for reading.
bool CanRead(const std::string& name);

// Reads a whole regular file of at most maxBytes; false when it cannot be opened, is no
// regular file or is larger.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                   int64_t maxBytes = MaxWholeFileBytes);
bool ReadTextFile(const std::string& path, std::string& text, int64_t maxBytes = MaxWholeFileBytes);

// Writes a whole file so that a crash or a power cut leaves the old file or the new one,
// never half of either: the bytes go to name + ".tmp", are flushed to disk, the temporary
// file is renamed over the target and the folder is flushed. A symbolic link is followed:
// the file it names is replaced and the link stays. False on any failure (full disk,
// read-only folder, a folder in the way); the target is then left as it was. A temporary
// file left by a writer that was killed is taken over by the next write.
bool WriteFileAtomic(const std::string& name, const void* data, int64_t count);
