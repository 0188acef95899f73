// Linked into every program of the sanitized build only. LeakSanitizer reports at exit and
// can name a leak's library only while that library is loaded; SDL and Qt unload the
// OpenGL driver and their plugins when they shut down, and the driver's own leftovers then
// come from an unknown place that no suppression can name. Here nothing is unloaded, so
// those leaks meet their library's line in scripts/lsan.supp and ours are still reported.
#include <dlfcn.h>

extern "C" int dlclose(void*) {
  return 0;
}
