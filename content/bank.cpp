// The object bank loader.
#include "content/bank.h"

#include <algorithm>

#include "content/placement.h"
#include "content/profile.h"
#include "engine/g3d.h"
#include "engine/palette.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "media/sound.h"

// Filled by LoadFixedMeshes on each load that is not skipped; freed and reloaded each time, so
// pointers taken from it before a bank load may no longer hold.
BankMeshesStuff BankMeshes;

namespace {

// The bank, upper-cased detail and texture list of the last load; LoadBank skips work when they
// match and ForgetBank clears them. LastDetail also names the mesh folder, so it must be set
// before any mesh is loaded.
std::string LastBank, LastDetail, LastTextureList;
const char* const General = "General";
// Marks a shape override as absent; a key whose value is exactly 999 is therefore treated as not
// given.
constexpr int32_t NotGiven = 999;

// A collision value in mesh coordinates (centred on the cell) made cell-local. Values are
// held within 128 cells of the cell: more means nothing to collision, and the sums the
// movement makes with them stay within 32 bits.
int32_t ShapeValue(int64_t v) {
  // Mesh values run from -256 to 255 around the cell centre, so adding 256 gives 0..511: -256
  // becomes 0 and 255 becomes 511, while 100000 is held at 65536.
  return static_cast<int32_t>(std::clamp<int64_t>(v + 256, -65536, 65536));
}

bool Flag(const ProfileFile& p, const std::string& section, const std::string& key,
          const char* fallback) {
  // Only the text "TRUE" in any case counts as set; "1" or "yes" read as false. The fallback goes
  // through the same test when the key is absent.
  return UpperCase(p.Get(section, key, fallback)) == "TRUE";
}

// A mesh key: loaded from the detail's mesh folder; an empty value gives no mesh.
void LoadMeshKey(const ProfileFile& p, const std::string& section, const std::string& key,
                 MeshStuff*& mesh) {
  // Freed first, so a key left empty in this bank leaves no mesh from the previous one.
  G3DFreeMesh(mesh);
  const std::string file = p.Get(section, key);
  if (!file.empty()) G3DLoadMesh("3DO/" + LastDetail + "/" + file, mesh);
}

// A required mesh key: an empty value names the folder itself, which is no mesh file.
void LoadRequiredMesh(const ProfileFile& p, const std::string& key, MeshStuff*& mesh) {
  G3DFreeMesh(mesh);
  // Unlike LoadMeshKey, an empty value still loads, and the folder path is no mesh file.
  G3DLoadMesh("3DO/" + LastDetail + "/" + p.Get(General, key), mesh);
}

// A sound key: an empty value gives no sound.
void LoadSoundKey(const std::string& file, TSoundBuffer*& sound) {
  // The old sound is dropped, so an object or frame without this key never keeps the previous
  // bank's sound.
  if (file.empty()) {
    delete sound;
    sound = nullptr;
    return;
  }
  LoadSound(file, sound);
}

void LoadPlacement(const ProfileFile& p, const std::string& section, const std::string& key,
                   int32_t values[6]) {
  // Zeroed first, so any value the placement text does not supply is 0 rather than what the
  // previous load left.
  std::fill(values, values + 6, 0);
  ParsePlacement(p.Get(section, key), values);
}

void LoadFixedMeshes(G3DStuff& g) {
  G3DFreeMesh(BankMeshes.Exit);
  // The exit marker comes from a fixed path that does not depend on the detail.
  G3DLoadMesh("3do/editor/exit.3do", BankMeshes.Exit);
  // The palette entry nearest to pure yellow, found once for all of the marker's faces.
  const uint8_t yellow = NearestColour(g.ColourPalette.data(), 255, 255, 0, 1, 255);
  if (MeshStuff* exit = BankMeshes.Exit) {
    // Each face is made flat and given that colour, so the marker looks the same whatever its file
    // gave.
    for (int32_t f = 0; f <= exit->LastFace; ++f) {
      exit->Faces[f].Kind = KindFlat;
      exit->Faces[f].Material = yellow;
      exit->Faces[f].Transparency = 0;
    }
  }

  // Three transition meshes, read from files numbered 1 to 3.
  for (int i = 0; i < 3; ++i) {
    MeshStuff*& fade = BankMeshes.FadeMeshes[i];
    G3DFreeMesh(fade);
    G3DLoadMesh("3do\\Game\\Transi" + std::to_string(i + 1) + ".3do", fade);
  }
  G3DFreeMesh(BankMeshes.Podium);
  // The podium and flag come from the detail's folder, so they change with High or Low.
  G3DLoadMesh("3DO/" + LastDetail + "/podium.3do", BankMeshes.Podium);
  G3DFreeMesh(BankMeshes.Flag);
  G3DLoadMesh("3DO/" + LastDetail + "/flag.3do", BankMeshes.Flag);

  // The counts are last indices, as LastVertex and LastFace use: 3 and 1 give the bar's four
  // vertices and two faces.
  G3DNewMesh(BankMeshes.Bar, 3, 1);
  if (MeshStuff* bar = BankMeshes.Bar) {
    const int32_t xs[4] = {0, 1000, 1000, 0}, ys[4] = {0, 0, 100, 100};
    for (int v = 0; v < 4; ++v) {
      bar->X[v] = xs[v];
      bar->Y[v] = ys[v];
      bar->Z[v] = 0;
    }
    // Two triangles, 0-1-2 and 2-3-0, cover the 1000 x 100 rectangle between them.
    bar->Faces[0] = FaceStuff{0, 1, 2, 0, 0, 1, KindFlat, 0};
    bar->Faces[1] = FaceStuff{2, 3, 0, 0, 0, 1, KindFlat, 0};
  }
  // Last indices 2 and 0: three vertices and one face.
  G3DNewMesh(BankMeshes.Confetti, 2, 0);
  if (MeshStuff* flake = BankMeshes.Confetti) {
    const int32_t xs[3] = {0, -5, 5}, ys[3] = {-5, 5, 5};
    for (int v = 0; v < 3; ++v) {
      flake->X[v] = xs[v];
      flake->Y[v] = ys[v];
      flake->Z[v] = 0;
    }
    flake->Faces[0] = FaceStuff{0, 1, 2, 0, 0, 1, KindFlat, 0};
  }
}

void LoadHero(const ProfileFile& p) {
  // StandMesh and Mesh both load the "Hero" file, each as a separate load of its own.
  LoadRequiredMesh(p, "Hero", Player.StandMesh);
  LoadRequiredMesh(p, "Hero", Player.Mesh);
  for (int i = 0; i < 4; ++i)
    LoadRequiredMesh(p, "Hero_Walk" + std::to_string(i + 1), Player.WalkMeshes[i]);
  LoadRequiredMesh(p, "Hero_Fall", Player.FallMesh);
  LoadRequiredMesh(p, "Hero_Crouch", Player.CrouchMesh);
  LoadRequiredMesh(p, "Hero_Dead", Player.DeadMesh);
  LoadRequiredMesh(p, "Hero_Ladder1", Player.LadderMeshes[0]);
  LoadRequiredMesh(p, "Hero_Ladder2", Player.LadderMeshes[1]);
  LoadRequiredMesh(p, "Hero_Shoot", Player.ShootMesh);
  LoadSoundKey(p.Get(General, "HurtSound"), Player.HurtSound);
  LoadSoundKey(p.Get(General, "DeathSound"), Player.DeathSound);
  LoadRequiredMesh(p, "Shadow", Player.ShadowMesh);
}

void LoadSkies(const ProfileFile& p) {
  // Keys run Sky_0_Object, Sky_0_Description, Sky_1_Object and so on; an empty object key leaves
  // that sky without a mesh.
  for (int n = 0; n < SkyCount; ++n) {
    SkyStuff& sky = Level.Skies[n];
    const std::string key = "Sky_" + std::to_string(n);
    LoadMeshKey(p, General, key + "_Object", sky.Mesh);
    sky.Description = p.Get(General, key + "_Description");
  }
}

// Keys are named Frame_<f>_..., for example Frame_1_Duration. A frame whose A placement is absent
// returns at once and is left as it is.
void LoadKeyFrame(const ProfileFile& p, const std::string& section, int f, ClipStuff& clip) {
  KeyFrameStuff& k = clip.Frames[f];
  const std::string prefix = "Frame_" + std::to_string(f) + "_";
  if (p.Get(section, prefix + "A").empty()) return;
  LoadPlacement(p, section, prefix + "A", k.CameraA);
  LoadPlacement(p, section, prefix + "B", k.CameraB);
  k.Duration = p.GetInt(section, prefix + "Duration", 0);
  // Any frame with a non-zero duration makes the whole clip timed; LoadClips clears the flag
  // before the frames are read.
  if (k.Duration != 0) clip.Timed = true;
  k.Text = p.Get(section, prefix + "Text");
  k.AmbientA = p.GetInt(section, prefix + "A_AmbientLightPercent", 100);
  k.AmbientB = p.GetInt(section, prefix + "B_AmbientLightPercent", 100);
  LoadSoundKey(p.Get(section, prefix + "Sample"), k.Sample);
  // Two actors per frame, read from keys such as Frame_0_Mesh_1_Index_A; an A index of -1 or a
  // missing one means no actor, and its other values are not read.
  for (int m = 0; m < 2; ++m) {
    ClipActorStuff& actor = k.Actors[m];
    const std::string mesh = prefix + "Mesh_" + std::to_string(m) + "_";
    actor.ObjectA = p.GetInt(section, mesh + "Index_A", -1);
    if (actor.ObjectA == -1) continue;
    LoadPlacement(p, section, mesh + "A", actor.PlaceA);
    actor.ObjectB = p.GetInt(section, mesh + "Index_B", -1);
    LoadPlacement(p, section, mesh + "B", actor.PlaceB);
  }
}

// Sections are named "Clip 0", "Clip 1" and so on; a clip whose section has no keys is left
// untouched.
void LoadClips(const ProfileFile& p) {
  for (int n = 0; n < ClipCount; ++n) {
    const std::string section = "Clip " + std::to_string(n);
    if (!p.HasKeys(section)) continue;
    ClipStuff& clip = Level.Clips[n];
    clip.Name = p.Get(section, "Name");
    clip.Music = p.Get(section, "Music");
    clip.Video = p.Get(section, "Video");
    clip.NextClip = p.GetInt(section, "NextClip", -1);
    clip.MusicLoop = Flag(p, section, "MusicLoop", "false");
    clip.Cinemascope = Flag(p, section, "Cinemascope", "true");
    clip.PlayedSingle = Flag(p, section, "PlayedSingle", "true");
    for (int i = 0; i < 2; ++i)
      LoadMeshKey(p, section, "Object_" + std::to_string(i), clip.Objects[i]);
    clip.Timed = false;
    for (int f = 0; f < 2; ++f) LoadKeyFrame(p, section, f, clip);
  }
}

// The order of the nine values is the one FrameShape writes: x min and max, y min, z min and max,
// then the four corner heights.
void SetShape(BlocStuff& b, const int32_t s[9]) {
  b.XMin = s[0];
  b.XMax = s[1];
  b.YMin = s[2];
  b.ZMin = s[3];
  b.ZMax = s[4];
  b.YMax1 = s[5];
  b.YMax2 = s[6];
  b.YMax3 = s[7];
  b.YMax4 = s[8];
}

void StoreFrameShape(BlocStuff& b, int frame, const int32_t s[9]) {
  b.XMins[frame] = s[0];
  b.XMaxs[frame] = s[1];
  b.YMins[frame] = s[2];
  b.ZMins[frame] = s[3];
  b.ZMaxs[frame] = s[4];
  b.YMax1s[frame] = s[5];
  b.YMax2s[frame] = s[6];
  b.YMax3s[frame] = s[7];
  b.YMax4s[frame] = s[8];
}

// Frames come from Mesh1 to Mesh32 and stop at the first empty key, so a gap ends the list. Each
// frame's shape is stored as it loads.
void LoadMeshObject(const ProfileFile& p, const std::string& section, BlocStuff& b) {
  for (MeshStuff*& mesh : b.Meshes) G3DFreeMesh(mesh);
  G3DFreeMesh(b.MorphMesh);
  int32_t count = 0;
  for (; count < 32; ++count) {
    const std::string file = p.Get(section, "Mesh" + std::to_string(count + 1));
    if (file.empty()) break;
    G3DLoadMesh("3DO/" + LastDetail + "/" + file, b.Meshes[count]);
    int32_t shape[9];
    FrameShape(b.Meshes[count], shape);
    StoreFrameShape(b, count, shape);
    // The first frame's file is loaded a second time, giving MorphMesh its own mesh apart from
    // Meshes[0].
    if (count == 0) G3DLoadMesh("3DO/" + LastDetail + "/" + file, b.MorphMesh);
  }
  b.MeshCount = count;
  int32_t shape[9];
  // With no frames, FrameShape of nullptr gives the empty shape, which frame 0 also receives.
  FrameShape(count > 0 ? b.Meshes[0] : nullptr, shape);
  if (count == 0) StoreFrameShape(b, 0, shape);
  SetShape(b, shape);

  // Overrides in their order; each also goes into the shapes of frames 0..MeshCount.
  struct Override {
    const char* Key;
    int32_t BlocStuff::*Field;
    int32_t (BlocStuff::*Frames)[MaxFrames];
  };
  static const Override overrides[] = {
      {"Xmin", &BlocStuff::XMin, &BlocStuff::XMins},
      {"Xmax", &BlocStuff::XMax, &BlocStuff::XMaxs},
      {"Ymin", &BlocStuff::YMin, &BlocStuff::YMins},
      {"Ymax", nullptr, nullptr},
      {"Ymax1", &BlocStuff::YMax1, &BlocStuff::YMax1s},
      {"Ymax2", &BlocStuff::YMax2, &BlocStuff::YMax2s},
      {"Ymax3", &BlocStuff::YMax3, &BlocStuff::YMax3s},
      {"Ymax4", &BlocStuff::YMax4, &BlocStuff::YMax4s},
      {"Zmin", &BlocStuff::ZMin, &BlocStuff::ZMins},
      {"Zmax", &BlocStuff::ZMax, &BlocStuff::ZMaxs},
  };
  auto apply = [&](int32_t BlocStuff::*field, int32_t(BlocStuff::*frames)[MaxFrames], int32_t v) {
    b.*field = v;
    // Frames 0 to MeshCount inclusive, held below MaxFrames: with three meshes, frames 0, 1, 2 and
    // 3 all take the value.
    for (int32_t f = 0; f <= b.MeshCount && f < MaxFrames; ++f) (b.*frames)[f] = v;
  };
  for (const Override& o : overrides) {
    const int32_t k = p.GetInt(section, o.Key, NotGiven);
    if (k == NotGiven) continue;
    // Overrides are given in mesh coordinates and shifted like frame shapes: an Xmin of -256
    // stores 0.
    const int32_t v = ShapeValue(k);
    if (o.Field) {
      apply(o.Field, o.Frames, v);
    } else {
      apply(&BlocStuff::YMax1, &BlocStuff::YMax1s, v);
      apply(&BlocStuff::YMax2, &BlocStuff::YMax2s, v);
      apply(&BlocStuff::YMax3, &BlocStuff::YMax3s, v);
      apply(&BlocStuff::YMax4, &BlocStuff::YMax4s, v);
    }
  }
  // The bank's integer is scaled by 90/10000: 100 gives a speed of 0.9.
  b.Speed = static_cast<float>(static_cast<double>(p.GetInt(section, "Speed", 0)) * 90 / 10000);
  // A frame left from before that is outside the new frame count restarts at 0.
  if (b.Frame < 0 || b.Frame >= static_cast<float>(b.MeshCount)) b.Frame = 0;
  b.LoopDue = true;
  b.LoopTick = GetTick();
}

void LoadObject(const ProfileFile& p, int n) {
  BlocStuff& b = Level.Blocs[n];
  const std::string section = "Object " + std::to_string(n);
  // Reset even when the section turns out to be empty.
  b.PrevFrame = 0;
  b.Speed = 0;
  const std::string cube = p.Get(section, "Cube");
  // A missing Cube key means no object: it keeps the Empty mark LoadBank set.
  if (cube.empty()) return;
  b.Empty = false;
  b.Cube = UpperCase(cube) == "TRUE";
  b.Name = p.Get(section, "Name");
  b.Transparency = static_cast<uint8_t>(p.GetInt(section, "Transparency", 0));
  b.Lever = Flag(p, section, "Lever", "false");
  if (b.Lever) {
    b.LeverAnim = p.GetInt(section, "LeverAnim", 0);
    b.LeverOpen = p.GetInt(section, "LeverOpen", 0);
    b.LeverDoor = p.GetInt(section, "LeverDoor", 0);
  }
  b.LightSwitch = Flag(p, section, "Light", "false");
  b.Spring = Flag(p, section, "Spring", "false");
  b.OneUp = Flag(p, section, "1UP", "false");
  b.Timer = Flag(p, section, "Timer", "false");
  if (b.Timer) b.TimerDuration = p.GetInt(section, "TimerDuration", 10000);
  b.Lingot = Flag(p, section, "Lingot", "false");
  if (b.Lingot) b.LingotDoor = p.GetInt(section, "LingotDoor", 0);
  b.Dig = Flag(p, section, "Dig", "false");
  b.Recover = Flag(p, section, "Recover", "false");
  b.DigAnim = p.GetInt(section, "DigAnim", 0);
  b.RecoverAnim = p.GetInt(section, "RecoverAnim", 0);
  b.Ladder = Flag(p, section, "Ladder", "false");
  b.BlockKey = Flag(p, section, "BlockKey", "false");
  b.BlockKeySensor = p.GetInt(section, "BlockKeySensor", 0);
  b.BlockSensor = Flag(p, section, "BlockSensor", "false");
  b.BlockSensorDoor = p.GetInt(section, "BlockSensorDoor", 0);
  b.Door = Flag(p, section, "Door", "false");
  if (b.Door) {
    // Both default to the object's own index n.
    b.AnimDoor = p.GetInt(section, "AnimDoor", n);
    b.DoorOpen = p.GetInt(section, "DoorOpen", n);
  }
  b.Death = Flag(p, section, "Death", "false");
  b.Collision = Flag(p, section, "Collision", "true");
  b.CanPush = Flag(p, section, "CanPush", "false");
  b.Morph = Flag(p, section, "Morph", "false");
  b.AnimateCollision = Flag(p, section, "AnimateCollision", "false");
  // Sound names are upper-cased; only the step sound has a default file, so objects without the
  // key still have a step sound.
  LoadSoundKey(UpperCase(p.Get(section, "StepSound", "WAV/STEP.WAV")), b.StepSound);
  LoadSoundKey(UpperCase(p.Get(section, "LoopSound")), b.LoopSound);
  LoadSoundKey(UpperCase(p.Get(section, "ActionSound")), b.ActionSound);
  b.ActionVolume = p.GetInt(section, "ActionVolume", 255);
  b.LoopDuration = p.GetInt(section, "LoopDuration", 999000);
  b.LoopVolume = p.GetInt(section, "LoopVolume", 255);

  if (b.Cube) {
    // A cube fills the cell: 0..511 across x and z, bottom at 0 and every corner at 511.
    const int32_t whole[9] = {0, 511, 0, 0, 511, 511, 511, 511, 511};
    SetShape(b, whole);
    uint8_t* colours[6] = {&b.FaceAColor, &b.FaceBColor, &b.FaceCColor,
                           &b.FaceDColor, &b.FaceEColor, &b.FaceFColor};
    uint8_t* textures[6] = {&b.FaceATexture, &b.FaceBTexture, &b.FaceCTexture,
                            &b.FaceDTexture, &b.FaceETexture, &b.FaceFTexture};
    // Keys FaceAColor to FaceFColor and FaceATexture to FaceFTexture, one pair for each of the six
    // faces.
    for (int f = 0; f < 6; ++f) {
      const std::string face(1, static_cast<char>('A' + f));
      *colours[f] = static_cast<uint8_t>(p.GetInt(section, "Face" + face + "Color", 66));
      *textures[f] = static_cast<uint8_t>(p.GetInt(section, "Face" + face + "Texture", 0));
    }
  } else {
    LoadMeshObject(p, section, b);
  }
}

} // namespace

void ForgetBank() {
  LastBank.clear();
  LastDetail.clear();
  LastTextureList.clear();
}

const std::string& LoadedBankDetail() {
  return LastDetail;
}

bool BankAvailable(const std::string& bankName) {
  // The loaded bank counts as available even when its file could no longer be read.
  return (!LastBank.empty() && SameText(bankName, LastBank)) || CanRead(ContentPath(bankName));
}

void FrameShape(const MeshStuff* mesh, int32_t s[9]) {
  // Starting values give a frame without a mesh the empty shape: after the +256 shift, x and z run
  // from 768 to 256 and y min is 768.
  int32_t minX = 512, maxX = 0, minY = 512, minZ = 512, maxZ = 0;
  int32_t corner[4] = {-512, -512, -512, -512};
  const int32_t count = mesh ? mesh->LastVertex + 1 : 0;
  for (int32_t v = 0; v < count; ++v) {
    minX = std::min(minX, mesh->X[v]);
    maxX = std::max(maxX, mesh->X[v]);
    minY = std::min(minY, mesh->Y[v]);
    minZ = std::min(minZ, mesh->Z[v]);
    maxZ = std::max(maxZ, mesh->Z[v]);
  }
  // Sums in 64 bits, so two large coordinates cannot overflow before halving.
  const int32_t cx = static_cast<int32_t>((int64_t{minX} + maxX) / 2);
  const int32_t cz = static_cast<int32_t>((int64_t{minZ} + maxZ) / 2);
  for (int32_t v = 0; v < count; ++v) {
    const bool east = mesh->X[v] >= cx, north = mesh->Z[v] >= cz;
    // Corners go by centre side: not north and not east is 0, east only is 1, north and east is 2,
    // north only is 3. With cx 0 and cz 0, a vertex at x 100, z -50 goes to corner 1.
    const int c = !north ? (east ? 1 : 0) : (east ? 2 : 3);
    // Each corner keeps its highest vertex; a corner without a vertex stays at -512, which becomes
    // -256.
    corner[c] = std::max(corner[c], mesh->Y[v]);
  }
  const int32_t values[9] = {minX,      maxX,      minY,      minZ,     maxZ,
                             corner[0], corner[1], corner[2], corner[3]};
  for (int i = 0; i < 9; ++i) s[i] = ShapeValue(values[i]);
}

void LoadBank(const std::string& bankName, const std::string& detail, G3DStuff& g) {
  const std::string upperDetail = UpperCase(detail);
  // The bank name is compared without regard to case and the detail upper-cased, so "standard.bnk"
  // and "Low" match "Standard.bnk" and "LOW".
  if (SameText(bankName, LastBank) && upperDetail == LastDetail) return;
  LastBank = bankName;
  LastDetail = upperDetail;
  HighDetail = upperDetail == "HIGH";

  ProfileFile p;
  p.Load(ContentPath(bankName));

  const std::string textureList = p.Get(General, "Texture");
  // The texture list and the interface reload only when the list text changes, or after
  // ForgetBank.
  if (textureList != LastTextureList) {
    LastTextureList = textureList;
    G3DLoadTextureList(textureList, g);
    G3DLoadInterface(g);
  }
  // Everything after this reads meshes from LastDetail's folder, which was set above.
  LoadFixedMeshes(g);
  LoadHero(p);
  LoadSkies(p);
  LoadClips(p);
  // All blocs are marked empty first, so objects this bank does not define drop out even when an
  // earlier bank defined them.
  for (BlocStuff& b : Level.Blocs) b.Empty = true;
  for (int n = 0; n < BlocCount; ++n) LoadObject(p, n);

  ResetFrameClock();
  G3DSetPalette(g.Form, g);
  ResetFrameClock();
}
