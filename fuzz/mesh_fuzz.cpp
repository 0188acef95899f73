// ".3do" meshes of any content: loaded, copied, morphed and drawn by the software renderer
// without leaving their arrays.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  static HeadlessSurface surface;
  static G3DStuff g;
  static bool started = false;
  // The view and its surface are made once, at the first input, and shared by every later run.
  if (!started) {
    G3DStart(64, 48, g, &surface);
    G3DSetFogColour(g, 0, 0, 0);
    started = true;
  }
  const int fd = memfd_create("mesh", 0);
  if (fd < 0) return 0;
  WriteAt(fd, 0, data, static_cast<int64_t>(size));
  // With the content root at the process's descriptor folder, the in-memory file's descriptor
  // number serves as the mesh name.
  SetContentRoot("/proc/self/fd");
  MeshStuff* mesh = nullptr;
  MeshStuff* copy = nullptr;
  G3DLoadMesh(std::to_string(fd), mesh);
  G3DCopyMesh(mesh, copy);
  G3DMorphMesh(mesh, copy, copy, 0.5f);
  G3DClearScreen(0, g);
  G3DSetCamera(0, 0, -600, 0, 0, 0, g);
  G3DAddLight(0, 0, -600, g, 2000);
  // The input's size picks this mesh's fourth placement value, from 0 to 32767, so different
  // lengths draw it differently.
  G3DAddMesh(mesh, 0, 0, 0, size % 32768, 0, 0, 0, 0, g);
  G3DAddMesh(copy, 100, -50, 300, 0, 4096, 0, 40, 50, g);
  G3DRenderFaces(g);
  G3DFreeMesh(copy);
  G3DFreeMesh(mesh);
  // Closing each input's descriptor keeps them from piling up over many runs.
  close(fd);
  return 0;
}
