// Binary files read and written at explicit offsets.
#pragma once

#include <cstdint>
#include <string>

using FileHandle = int;
constexpr FileHandle NoFile = -1;

// Opens for reading and writing; when that fails, creates the file empty.
// Returns NoFile when neither works; size is the file's length.
FileHandle OpenOrCreate(const std::string& name, int64_t& size);
// Opens for reading only; NoFile when it cannot be opened.
FileHandle OpenForRead(const std::string& name, int64_t& size);
// Seek from the start, then read or write; the number of bytes actually moved.
int64_t ReadAt(FileHandle file, int64_t offset, void* buffer, int64_t count);
int64_t WriteAt(FileHandle file, int64_t offset, const void* buffer, int64_t count);
void CloseFile(FileHandle file);
// True when name is not empty and names a regular file that can be opened for reading.
bool CanRead(const std::string& name);

// Writes a whole file through a temporary file beside it, renamed over the target,
// so a failure never leaves the target half-written. False on any failure.
bool WriteFileAtomic(const std::string& name, const void* data, int64_t count);
