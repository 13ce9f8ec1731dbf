#pragma once
// Draws an Object3D the way the first scene does: vertices turned with
// whole-degree sines scaled by 1,000, texture coordinates from the turned
// normals, faces sorted far to near and kept only when they face the
// viewer, each filled with its texture. For previews only; the show has its
// own renderer.

#include <array>
#include <cstdint>
#include <vector>

#include "object3d.h"

namespace prism::artgen {

struct MeshView {
  int cx = 160;
  int cy = 100;
  int a = 0;
  int b = 0;
  int c = 0;
  // Angles for the texture coordinates; equal to a, b, c to follow the
  // object as DrawObject does.
  int ta = 0;
  int tb = 0;
  int tc = 0;
  int scale = 11;
  bool edges = false;  // draw the kept faces' edges in colour 255 too
};

// Draws into a 320 x 200 image of palette indices; the texture is
// 256 x 256.
void DrawMeshPreview(const Object3D& object, const std::vector<std::uint8_t>& texture, const MeshView& view,
                     std::vector<std::uint8_t>& image);

// Where a vertex (0-based) lands on the 320 x 200 image.
void VertexScreenPosition(const Object3D& object, std::size_t vertex, const MeshView& view, int& x, int& y);

// The 256 x 256 light spot of the flat object (values 0 to 73) and the
// ball's texture magnified four times, as the opening set-up makes them.
std::vector<std::uint8_t> PreviewSpotTexture();
std::vector<std::uint8_t> MagnifyBallTexture(const std::uint8_t* texture64);

}  // namespace prism::artgen
