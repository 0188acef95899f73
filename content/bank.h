// The object bank ("Standard.bnk"): objects, hero, skies, clips and the world's texture list.
#pragma once

#include <string>

#include "world/level.h"

struct G3DStuff;

// The meshes every bank load brings besides the bank's own.
struct BankMeshesStuff {
  MeshStuff* Exit = nullptr;     // the exit marker, flat yellow
  MeshStuff* FadeMeshes[3] = {}; // screen transitions, as their files give them
  MeshStuff* Podium = nullptr;   // end screen
  MeshStuff* Flag = nullptr;
  MeshStuff* Bar = nullptr;      // 1000 x 100 rectangle: the clip bars
  MeshStuff* Confetti = nullptr; // small triangle: the end screen's flakes
};
extern BankMeshesStuff BankMeshes;

// The names the bank loader compares with; forgetting them makes the next load complete.
void ForgetBank();
const std::string& LoadedBankDetail(); // "HIGH", "LOW", or empty before any load

// Whether LoadBank can load the bank: it is the loaded one or its file can be read.
bool BankAvailable(const std::string& bankName);

// Loads the bank (a content name) in the detail "High" or "Low" (any case) into the
// program's level and hero. Nothing happens when that bank is loaded in that detail.
// A named mesh that cannot be opened, a missing fixed mesh and a missing hero key end the
// program with the engine's message.
void LoadBank(const std::string& bankName, const std::string& detail, G3DStuff& g);

// The collision shape of a mesh frame, cell-local (0..511); a frame without a mesh gets
// the empty shape (x and z from 768 to 256, bottom 768, corner heights -256).
void FrameShape(const MeshStuff* mesh, int32_t shape[9]);
