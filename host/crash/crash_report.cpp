// Crash reports: the handlers, the report a fatal signal writes with async-signal-safe calls
// only, and the start that names the reports nobody was told of yet.
#include "host/crash/crash_report.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifndef VORLIN_BUILD
#define VORLIN_BUILD "unknown"
#endif

// Crashes the program the way VORLIN_CRASH_TEST asks; external, so that backtraces name it.
[[gnu::noinline]] void CrashOnPurpose(const char* how);

namespace {

namespace fs = std::filesystem;

// The handler may not allocate: everything it writes besides the backtrace and the time is
// made at start into fixed buffers.
char Program[64] = "vorlin";
char Header[8192];
size_t HeaderLength = 0;
char Folder[4096]; // empty: no folder for reports
constexpr int ErrorFd = 2;

// The last bytes written through stderr, in a ring.
constexpr size_t TailSize = 8192;
constexpr int TailLines = 20;
char Tail[TailSize];
size_t TailWritten = 0;

volatile sig_atomic_t Reporting = 0;
alignas(16) char AltStack[65536];

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

const char* SignalName(int sig) {
  switch (sig) {
  case SIGSEGV:
    return "SIGSEGV (invalid memory access)";
  case SIGBUS:
    return "SIGBUS (bus error)";
  case SIGFPE:
    return "SIGFPE (arithmetic error)";
  case SIGILL:
    return "SIGILL (illegal instruction)";
  case SIGABRT:
    return "SIGABRT (aborted)";
  case SIGSYS:
    return "SIGSYS (bad system call)";
  default:
    return "SIGTRAP (trap)";
  }
}

void Put(int fd, const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

void Put(int fd, const char* text) {
  Put(fd, text, std::strlen(text));
}

// Appends text at out, never past end (which stays writable for the closing zero).
char* Append(char* out, char* end, const char* text) {
  while (*text && out < end) *out++ = *text++;
  *out = 0;
  return out;
}

// Appends n in decimal, at least width digits.
char* AppendNumber(char* out, char* end, uint64_t n, int width) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 || count < width);
  while (count > 0 && out < end) *out++ = digits[--count];
  *out = 0;
  return out;
}

// The UTC date and time of a clock in seconds as "20261214-113005", or readable as
// "2026-12-14 11:30:05", from the day count alone (the library's calendar calls are not safe
// in a signal handler).
char* AppendTime(char* out, char* end, int64_t seconds, bool readable) {
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  const uint64_t parts[] = {uint64_t(year),        uint64_t(month),          uint64_t(day),
                            uint64_t(rest / 3600), uint64_t(rest / 60 % 60), uint64_t(rest % 60)};
  static const char* const readableSeparators[] = {"", "-", "-", " ", ":", ":"};
  static const char* const compactSeparators[] = {"", "", "", "-", "", ""};
  for (int i = 0; i < 6; ++i) {
    out = Append(out, end, (readable ? readableSeparators : compactSeparators)[i]);
    out = AppendNumber(out, end, parts[i], i == 0 ? 4 : 2);
  }
  return out;
}

// Makes the folder and the ones above it; what exists already is fine.
void MakeFolders(const char* path) {
  char partial[sizeof Folder];
  size_t i = 0;
  for (; path[i] && i + 1 < sizeof partial; ++i) {
    if (path[i] == '/' && i > 0) {
      partial[i] = 0;
      mkdir(partial, 0700);
    }
    partial[i] = path[i];
  }
  partial[i] = 0;
  mkdir(partial, 0700);
}

// Creates the report file; -1 when it cannot be made. The path is left in path.
int OpenReport(char* path, size_t size, int64_t now) {
  if (!Folder[0]) return -1;
  MakeFolders(Folder);
  char* end = path + size - 1;
  char* out = Append(path, end, Folder);
  out = Append(out, end, "/");
  out = Append(out, end, Program);
  out = Append(out, end, "-");
  out = AppendTime(out, end, now, false);
  out = Append(out, end, "-");
  out = AppendNumber(out, end, static_cast<uint64_t>(getpid()), 1);
  Append(out, end, ".txt");
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// The last lines written to standard error, TailLines at most, the oldest one whole.
void PutTail(int fd) {
  static char text[TailSize];
  const size_t count = TailWritten < TailSize ? TailWritten : TailSize;
  for (size_t i = 0; i < count; ++i) text[i] = Tail[(TailWritten - count + i) % TailSize];
  size_t start = count, lines = 0;
  if (start > 0 && text[start - 1] == '\n') --start;
  while (start > 0 && !(text[start - 1] == '\n' && ++lines >= TailLines)) --start;
  if (start == 0 && TailWritten > TailSize) {
    while (start < count && text[start] != '\n') ++start; // a line cut by the ring
    if (start < count) ++start;
  }
  Put(fd, text + start, count - start);
  if (count > start && text[count - 1] != '\n') Put(fd, "\n");
}

// Everything but the backtrace: the header, the cause, the time.
void PutReportStart(int fd, const char* cause, int64_t now) {
  char time[64];
  AppendTime(time, time + sizeof time - 1, now, true);
  Put(fd, "Vorlin crash report\n");
  Put(fd, Header, HeaderLength);
  Put(fd, "time: ");
  Put(fd, time);
  Put(fd, " UTC\ncause: ");
  Put(fd, cause);
  Put(fd, "\nbacktrace:\n");
}

void PutReportEnd(int fd) {
  Put(fd, "last lines on standard error:\n");
  PutTail(fd);
}

// Tells standard error where the report went.
void SayCrashed(const char* cause, const char* path, bool written) {
  Put(ErrorFd, Program);
  Put(ErrorFd, ": crashed: ");
  Put(ErrorFd, cause);
  if (written) {
    Put(ErrorFd, "; a report is in ");
    Put(ErrorFd, path);
  } else {
    Put(ErrorFd, "; no report could be written in ");
    Put(ErrorFd, Folder[0] ? Folder : "$XDG_STATE_HOME/vorlin/crashes");
  }
  Put(ErrorFd, "\n");
}

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec;
}

// Writes the report, its backtrace by the function given, and says where it went; once only,
// whichever of the handlers comes first.
void Report(const char* cause, void (*putBacktrace)(int fd)) {
  if (Reporting) return;
  Reporting = 1;
  const int64_t now = Now();
  char path[sizeof Folder + 128] = "";
  const int fd = OpenReport(path, sizeof path, now);
  if (fd >= 0) {
    PutReportStart(fd, cause, now);
    putBacktrace(fd);
    PutReportEnd(fd);
    close(fd);
  }
  SayCrashed(cause, path, fd >= 0);
}

// The frames as backtrace_symbols_fd writes them, with mangled names: safe in a handler.
void PutRawBacktrace(int fd) {
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
}

void OnFatalSignal(int sig) {
  Report(SignalName(sig), PutRawBacktrace);
  // The default action now: the status and any core dump show the signal.
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && plain ? plain : name;
  std::free(plain);
  return text;
}

// The frames with their names demangled, for a report written outside a signal handler.
void PutDemangledBacktrace(int fd) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** names = backtrace_symbols(frames, count);
  for (int i = 0; names && i < count; ++i) {
    const std::string line = DemangleBacktraceLine(names[i]) + "\n";
    Put(fd, line.c_str(), line.size());
  }
  std::free(names);
}

// Outside a signal handler: the cause with the exception's type and message, the backtrace
// demangled at once.
[[noreturn]] void OnTerminate() {
  std::string cause = "std::terminate without an exception";
  if (std::exception_ptr e = std::current_exception()) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    cause = "uncaught exception " + (type ? Demangle(type->name()) : std::string("of no type"));
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      cause += ": " + std::string(x.what());
    } catch (...) {
    }
  }
  Report(cause.c_str(), PutDemangledBacktrace);
  std::abort();
}

// Copies what the program writes through stderr into the ring, after writing it out.
ssize_t TeeWrite(void*, const char* text, size_t size) {
  Put(ErrorFd, text, size);
  for (size_t i = 0; i < size; ++i) Tail[(TailWritten + i) % TailSize] = text[i];
  TailWritten += size;
  return static_cast<ssize_t>(size);
}

void KeepStderrTail() {
  cookie_io_functions_t io{};
  io.write = TeeWrite;
  FILE* tee = fopencookie(nullptr, "w", io);
  if (!tee) return;
  std::fflush(stderr);
  setvbuf(tee, nullptr, _IONBF, 0);
  stderr = tee;
}

void MakeHeader(const char* version, int argc, char** argv) {
  std::string header = "program: " + std::string(Program) + " " + version + "\n";
  header += "build: " VORLIN_BUILD "\ncommand line:";
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    const bool plain = !a.empty() && a.find_first_of(" \t\n'\"\\$") == std::string::npos;
    header += " " + (plain ? a : "'" + a + "'");
  }
  header += "\n";
  HeaderLength = std::min(header.size(), sizeof Header);
  std::memcpy(Header, header.data(), HeaderLength);
}

void InstallHandlers() {
  stack_t stack{};
  stack.ss_sp = AltStack;
  stack.ss_size = sizeof AltStack;
  sigaltstack(&stack, nullptr); // a stack overflow still gets its report
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : FatalSignals) sigaction(sig, &action, nullptr);
  std::set_terminate(OnTerminate);
  // backtrace loads its unwinder on first use, which a signal handler may not do.
  void* frames[4];
  backtrace(frames, 4);
}

// Demangles the backtrace of a report written by the signal handler, in place.
void DemangleReport(const fs::path& path) {
  std::ifstream in(path);
  std::string text, line;
  bool changed = false;
  while (std::getline(in, line)) {
    const std::string plain = DemangleBacktraceLine(line);
    changed = changed || plain != line;
    text += plain + "\n";
  }
  in.close();
  if (!changed) return;
  const fs::path temporary = path.string() + ".new";
  std::ofstream out(temporary, std::ios::binary);
  out << text;
  out.close();
  std::error_code ec;
  if (out) fs::rename(temporary, path, ec);
  if (!out || ec) fs::remove(temporary, ec);
}

// Says where the reports lie that no start has named yet, and remembers them as named.
void SayUnseenReports() {
  std::error_code ec;
  const fs::path folder = Folder;
  if (!Folder[0] || !fs::is_directory(folder, ec)) return;
  const fs::path seenFile = folder / ".seen";
  std::set<std::string> seen;
  std::ifstream in(seenFile);
  for (std::string name; std::getline(in, name);) seen.insert(name);
  std::set<std::string> fresh;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".txt" && !seen.count(name)) fresh.insert(name);
  }
  if (fresh.empty()) return;
  std::ofstream out(seenFile, std::ios::app);
  for (const std::string& name : fresh) {
    DemangleReport(folder / name);
    std::fprintf(stderr, "%s: an earlier run crashed; its report is in %s\n", Program,
                 (folder / name).c_str());
    out << name << "\n";
  }
}

} // namespace

void CrashOnPurpose(const char* how) {
  std::fprintf(stderr, "%s: crashing on purpose (VORLIN_CRASH_TEST=%s)\n", Program, how);
  if (std::strcmp(how, "exception") == 0) throw std::runtime_error("a crash on purpose");
  raise(SIGSEGV);
}

std::string CrashReportFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vorlin/crashes";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/vorlin/crashes";
  return "";
}

std::string DemangleBacktraceLine(const std::string& line) {
  const size_t open = line.find('(');
  const size_t plus = line.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
  const std::string name = line.substr(open + 1, plus - open - 1);
  if (name.rfind("_Z", 0) != 0) return line;
  const std::string plain = Demangle(name.c_str());
  return plain == name ? line : line.substr(0, open + 1) + plain + line.substr(plus);
}

void StartCrashReports(const char* program, const char* version, int argc, char** argv) {
  std::snprintf(Program, sizeof Program, "%s", program);
  const std::string folder = CrashReportFolder();
  std::snprintf(Folder, sizeof Folder, "%s", folder.size() < sizeof Folder ? folder.c_str() : "");
  MakeHeader(version, argc, argv);
  KeepStderrTail();
  InstallHandlers();
  SayUnseenReports();
  if (const char* how = std::getenv("VORLIN_CRASH_TEST"); how && *how) CrashOnPurpose(how);
}
