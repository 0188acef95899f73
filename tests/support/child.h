// Runs a piece of a test in a child process: for limits and identities the test itself
// must not take on (a full disk, a user who may not write a folder), and for a process
// to kill.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

// Forks, runs body in the child and returns its exit status (-1 when it did not exit).
inline int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: files may grow to at most bytes, as on a disk that is full beyond them.
inline void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// In a child: gives up the super-user's rights, which would write into any folder.
inline void DropRoot() {
  if (geteuid() != 0) return;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
}
