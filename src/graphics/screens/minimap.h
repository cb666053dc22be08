// Minimaps: a whole map shrunk into one picture, every 20 by 20 tile
// becoming a zoom by zoom square, made a few tile rows per call so that a
// screen can keep drawing while a large map is reduced.
#pragma once

#include <cstdint>

#include "graphics/draw/frame.h"
#include "graphics/tiles/tilemap.h"

// The generator is made by the map screens (they fill every field) and run
// here until done; its destructor releases what it holds.
struct MINIMAPGENERATOR {
  std::int32_t zoom = 1;        // pixels per tile, 1 to 20
  Frame* output = nullptr;      // zoom x map width by zoom x map height; one reference
  // 0 smooth scaling to 32-bit colour, 1 random sampling, 2 majority
  // colour, 3 smooth scaling matched to the master palette.
  std::int32_t method = 2;
  const TileMap* passmap = nullptr;
  TileMap** tilemaps = nullptr;     // vector ("TileMap ptr"); the first gives the map size
  TilesetData** tilesets = nullptr; // vector ("TilesetData ptr"), one per layer
  std::uint32_t seed = 0;
  Frame* scratch = nullptr;     // 8-bit 20 by 20; one reference
  std::int32_t next_row = 0;

  MINIMAPGENERATOR() = default;
  MINIMAPGENERATOR(const MINIMAPGENERATOR&) = delete;
  MINIMAPGENERATOR& operator=(const MINIMAPGENERATOR&) = delete;
  // Drops output, then scratch, then frees the two vectors; the maps and
  // tilesets belong to the caller.
  ~MINIMAPGENERATOR();
};

// Whole tile rows from next_row until the map is done or more than
// `seconds` have passed (checked after each row, so at least one row is
// done). Returns output, not a new reference.
Frame* minimap_run(MINIMAPGENERATOR& gen, double seconds);
bool minimap_done(const MINIMAPGENERATOR& gen);

// The most frequent colour of the block of scratch that minimap pixel
// (px, py) covers, by a three-candidate vote.
std::int32_t majority_colour(std::int32_t px, std::int32_t py, std::int32_t zoom, const Frame* scratch);
// The pixel of scratch under a random point of minimap pixel (px, py);
// draws two fractions from seed, x first.
std::int32_t random_sample(std::int32_t px, std::int32_t py, float scale, std::uint32_t& seed, const Frame* scratch);
// Advances seed by the linear congruential step and returns it / 2^32.
double lcg_fraction(std::uint32_t& seed);
