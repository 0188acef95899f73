// Crash reports: a program that dies of a fatal signal or an uncaught exception leaves a
// short report in $XDG_STATE_HOME/vorlin/crashes/ (~/.local/state when unset) and says where;
// the next start of a program says once that a report is there.
#pragma once

#include <string>

// Installs the handlers for this program (its name, version and command line), keeps the last
// lines it writes to standard error for the report, and says on standard error where the
// reports lie that no start has mentioned yet. With VORLIN_CRASH_TEST set to "signal" or
// "exception" the program then crashes that way at once, so a test can read its report.
void StartCrashReports(const char* program, const char* version, int argc, char** argv);

// The folder the reports go into: $XDG_STATE_HOME/vorlin/crashes, or
// $HOME/.local/state/vorlin/crashes.
std::string CrashReportFolder();

// A backtrace line as backtrace_symbols writes it ("prog(_Z3Foov+0x12) [0x...]") with its
// function's name demangled ("prog(Foo()+0x12) [0x...]"); other lines come back as they are.
std::string DemangleBacktraceLine(const std::string& line);
