// Smooth gradient noise in three dimensions and its fractal sums: the texture source of the
// generated landscape. Integer hashing only, so every platform makes the same pictures.
#pragma once

#include "geometry.h"

namespace tavolin::make_assets {

// Gradient noise, about -1 to 1, zero on the integer lattice; `seed` picks an independent field.
double gradient_noise(Vec3 p, unsigned seed);

// A sum of `octaves` layers of gradient noise, each of twice the frequency and half the weight
// of the one before, normalised to about -1 to 1. `footprint` is the size of one picture sample
// in the units of p: layers too fine for it fade to their mean, so distant ground does not
// shimmer into noise.
double fractal_noise(Vec3 p, int octaves, unsigned seed, double footprint = 0);

// Like fractal_noise but from folded layers (1 - |n|), sharp-crested: mountain ridges; 0 to 1.
double ridged_noise(Vec3 p, int octaves, unsigned seed);

// A well-mixed hash of integers, 0 to 1: per-cell choices (field crops, tree sizes).
double cell_hash(int i, int j, unsigned seed);

}  // namespace tavolin::make_assets
