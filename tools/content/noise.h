// Tileable noise for textures: every function repeats with a period of 128 pixels.
#pragma once

#include <cstdint>

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
// 0..1 from a hash.
float HashUnit(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
// Smooth value noise, 0..1, on a lattice of `cells` cells over 128 pixels (cells divides 128).
float ValueNoise(float x, float y, int cells, uint32_t seed);
// Sum of octaves from `cells` upward, 0..1.
float Fbm(float x, float y, int cells, int octaves, uint32_t seed);
// Distance to the nearest and second nearest feature point of a tiled cell grid;
// `id` receives the nearest point's cell.
void Voronoi(float x, float y, int cells, uint32_t seed, float& d1, float& d2, uint32_t& id);
