/*
 * Renders the generated blocks as PNG sheets for viewing. Indexed pixels go through a palette, and
 * floating-point canvases go directly, into an RgbImage stretched by nearest pixel. Paste then
 * joins several such images on one sheet, and WritePng stores the result. WritePreviews drives all
 * of this and gathers the success of the writes in one flag, while the helpers above it build the
 * composite stills. Some steps reuse a buffer or palette that the step before has filled, so their
 * order matters.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ball_mesh.h"
#include "banner.h"
#include "bump_preview.h"
#include "exact_math.h"
#include "flat_mesh.h"
#include "mesh_preview.h"
#include "noise.h"
#include "png_writer.h"
#include "scene_palettes.h"

namespace prism::artgen {
namespace {

// Palette components run from 0 to 63, so 63 becomes 255 and 32 becomes 130 (129.5 rounded). The
// clamp comes before the narrowing cast, because a level slightly out of range would otherwise
// wrap to the opposite end.
std::uint8_t ToByte(double level63) { return static_cast<std::uint8_t>(std::clamp(std::lround(level63 * 255.0 / 63.0), 0L, 255L)); }

// An indexed image scaled to out_width x out_height by nearest pixel, which
// is how the screen stretches it: 320 x 200 images and 320 x 400 overlays
// both fill a 4:3 screen.
RgbImage IndexedToRgb(const std::uint8_t* pixels, int width, int height, const PaletteBytes& palette, int out_width,
                      int out_height) {
  RgbImage image(out_width, out_height);
  for (int y = 0; y < out_height; ++y) {
    // Multiplying before dividing keeps the fraction until the last moment and the result below
    // height: with 200 rows shown on 720, y = 719 gives 199.
    const int sy = y * height / out_height;
    for (int x = 0; x < out_width; ++x) {
      const int sx = x * width / out_width;
      const LevelColour c = Entry(palette, pixels[sy * width + sx]);
      image.Set(x, y, ToByte(c.red), ToByte(c.green), ToByte(c.blue));
    }
  }
  return image;
}

RgbImage DisplayToRgb(const ColourImage& colour, int out_width, int out_height) {
  RgbImage image(out_width, out_height);
  for (int y = 0; y < out_height; ++y) {
    const int sy = y * colour.height / out_height;
    for (int x = 0; x < out_width; ++x) {
      const int sx = x * colour.width / out_width;
      const Vec3 c = colour.at(sx, sy);
      // Canvas components count from 0 to 1 here, not from 0 to 63, which is why ToByte does not
      // fit. Values outside that range are clamped, and no other tone curve is applied.
      auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
      image.Set(x, y, byte(c.x), byte(c.y), byte(c.z));
    }
  }
  return image;
}

// Copies opaquely, three bytes a pixel, row after row. It does no clipping of its own, so callers
// size the target to hold the image at its offset.
void Paste(RgbImage& onto, const RgbImage& image, int x0, int y0) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t from = (static_cast<std::size_t>(y) * image.width + x) * 3;
      onto.Set(x0 + x, y0 + y, image.pixels[from], image.pixels[from + 1], image.pixels[from + 2]);
    }
  }
}

// Nearest-pixel enlargement, as the screen stretches a 320 x 200 image.
RgbImage Scaled(const RgbImage& image, int out_width, int out_height) {
  RgbImage out(out_width, out_height);
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      const std::size_t from = (static_cast<std::size_t>(y * image.height / out_height) * image.width +
                                static_cast<std::size_t>(x * image.width / out_width)) * 3;
      out.Set(x, y, image.pixels[from], image.pixels[from + 1], image.pixels[from + 2]);
    }
  }
  return out;
}

// The bump scene's light position for its shared angle in degrees.
BumpView LightAt(int degrees, int zoom) {
  const double radians = degrees * kPi / 180.0;
  // The light runs on a circle of radius 72 around (10, 20), with the sine on x and the cosine on
  // y: 0 degrees gives (10, 92) and 90 degrees gives (82, 20). Coordinates may be negative, as at
  // 180 degrees, where y is -52.
  return {static_cast<int>(std::lround(72.0 * exact::Sin(radians))) + 10,
          static_cast<int>(std::lround(72.0 * exact::Cos(radians))) + 20, zoom};
}

PaletteBytes GreyPalette(int levels) {
  PaletteBytes palette{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Spreads the given number of levels from black to white and holds white above them: with 16
    // levels index 1 is 4.2, and index 15 and up are 63. The inner max avoids a division by zero
    // when levels is 1.
    const double g = std::min(63.0, 63.0 * i / std::max(1, levels - 1));
    SetEntry(palette, i, {g, g, g});
  }
  return palette;
}

// The first scene's middle phase in one still: the ball, the flat object
// with its glows, and the title banner over the 400-line screen.
RgbImage FirstSceneStill(const BuiltinBlocks& blocks, int spin, int roll) {
  const std::vector<std::uint8_t> ball_texture = MagnifyBallTexture(blocks.ball_texture.data());
  const std::vector<std::uint8_t> spot = PreviewSpotTexture();
  // The layers go on in order: ball, flat object, then glows, all as indices in one 320 x 200
  // frame. The glows add to what is already there, so they must come after both meshes.
  std::vector<std::uint8_t> frame(kPictureBytes, 0);
  MeshView ball{160, 100, spin, spin, spin, 1, 1, 1, 52, false};
  DrawMeshPreview(blocks.ball_object, ball_texture, ball, frame);
  MeshView flat{160, 100, 82, roll, spin, 82, roll, spin, 11, false};
  DrawMeshPreview(blocks.flat_object, spot, flat, frame);
  for (int tip = 0; tip < kFlatArms; ++tip) {
    int x = 0;
    int y = 0;
    // Uses the same view that drew the flat object, so each glow lands on its projected tip. The
    // tips are every second vertex from kFlatFirstTipVertex on.
    VertexScreenPosition(blocks.flat_object, static_cast<std::size_t>(kFlatFirstTipVertex + 2 * tip), flat, x, y);
    constexpr int kIntensity = 10;
    for (int r = 0; r < kGlowSize; ++r) {
      for (int c = 0; c < kGlowSize; ++c) {
        // Moves the sprite 14 pixels left and up, so that its cell (14, 14) falls on the tip.
        const int px = x - 14 + c;
        const int py = y - 14 + r;
        // Clips pixel by pixel, since a tip may lie near or beyond the border. Without this a
        // column past the edge would land in a neighbouring row, and a row past it outside the
        // buffer.
        if (px < 0 || px >= kPictureWidth || py < 0 || py >= kPictureHeight) continue;
        std::uint8_t& pixel = frame[static_cast<std::size_t>(py * kPictureWidth + px)];
        // The glow adds and wraps around at 256, as the scene's does.
        pixel = static_cast<std::uint8_t>(pixel + blocks.glow_sprite[static_cast<std::size_t>(r * kGlowSize + c)] * kIntensity);
      }
    }
  }
  const PaletteBytes palette = OpeningPalette();
  RgbImage still = IndexedToRgb(frame.data(), kPictureWidth, kPictureHeight, palette, 960, 720);
  // The banner covers screen lines 177 to 221 of 400.
  const LevelColour ink = Entry(palette, 255);
  for (int y = 0; y < 720; ++y) {
    const int line = y * 400 / 720 - 177;
    if (line < 0 || line >= kSecondBannerLines) continue;
    for (int x = 0; x < 960; ++x) {
      if (blocks.second_banner[static_cast<std::size_t>(line * kBannerWidth + x / 3)] != 0) {
        still.Set(x, y, ToByte(ink.red), ToByte(ink.green), ToByte(ink.blue));
      }
    }
  }
  return still;
}

// Each scene palette over the kind of values its scene produces, roughly:
// a cloudy plasma (0900h), the wave texture's formula (0C00h), the bump
// light's spot (0F00h), embossed ripples (0300h and 0600h). A 256 x 200
// panel each.
RgbImage ScenePaletteStills(const BuiltinBlocks& blocks) {
  constexpr int kPanelWidth = 256;
  constexpr int kPanelHeight = 200;
  RgbImage sheet(3 * kPanelWidth + 2 * 8, 2 * kPanelHeight + 8);
  auto palette_at = [&](std::uint32_t offset) {
    PaletteBytes palette{};
    std::copy_n(blocks.palettes.begin() + offset, kPaletteBytes, palette.begin());
    return palette;
  };
  // Converts the values to colours at once, so the caller may refill the same buffer for its next
  // panel. Five of the sheet's six cells are filled this way.
  auto panel = [&](int column, int row, std::uint32_t offset, const std::vector<std::uint8_t>& values) {
    Paste(sheet, IndexedToRgb(values.data(), kPanelWidth, kPanelHeight, palette_at(offset), kPanelWidth, kPanelHeight),
          column * (kPanelWidth + 8), row * (kPanelHeight + 8));
  };
  std::vector<std::uint8_t> values(kPanelWidth * kPanelHeight);

  for (int y = 0; y < kPanelHeight; ++y) {
    for (int x = 0; x < kPanelWidth; ++x) {
      const double n = FractalNoise3(x / 40.0, y / 40.0, 0.5, 5, 21);
      // Stretches the noise around its middle: 0.5 gives 128 and 0.6 gives 198. The lower clamp is
      // 1, not 0, because the plasma palette is meant for values 1 to 255.
      values[static_cast<std::size_t>(y * kPanelWidth + x)] =
          static_cast<std::uint8_t>(std::clamp(std::lround(128.0 + 700.0 * (n - 0.5)), 1L, 255L));
    }
  }
  panel(0, 0, kPlasmaPaletteOffset, values);

  // One step is two degrees, so both functions repeat after 180 steps. Each term is rounded to an
  // integer from -60 to 60 before the sum is taken.
  auto wave_sine = [](int i) { return static_cast<int>(std::lround(60.0 * exact::Sin(2.0 * i * kPi / 180.0))); };
  auto wave_cosine = [](int i) { return static_cast<int>(std::lround(60.0 * exact::Cos(2.0 * i * kPi / 180.0))); };
  constexpr int c = 62;
  for (int y = 0; y < kPanelHeight; ++y) {
    for (int x = 0; x < kPanelWidth; ++x) {
      // Folds the coordinate into a mirror image: 127 and 128 both give 127, and 255 gives 0
      // again, so the pattern has no seam in the middle.
      const int u = x < 128 ? x : 255 - x;
      const int v = (y % 256) < 128 ? y % 256 : 255 - y % 256;
      // The sum may be negative or exceed 255, and the mask below wraps it into a byte, which
      // suits a palette that closes on itself. At the top left u and v are 0, and the terms 0 + 50
      // + 60 + 0 - 34 + 50 give 126.
      const int w = wave_sine(u + v) + wave_sine(c) + wave_cosine(v) + wave_sine(u) + wave_cosine(v + c) + wave_sine(c + u);
      values[static_cast<std::size_t>(y * kPanelWidth + x)] = static_cast<std::uint8_t>(w & 0xFF);
    }
  }
  panel(1, 0, kWavePaletteOffset, values);

  for (int y = 0; y < kPanelHeight; ++y) {
    for (int x = 0; x < kPanelWidth; ++x) {
      const int r = static_cast<int>(std::lround(exact::Hypot((x - 128) / 2.0, (y - 100) / 2.0)));
      const int a = 255 - r / 4;
      const int b = std::max(0, 255 - r);
      // Repeated integer products make the falloff steep. At the centre r is 0, and light goes
      // 254, 253, 252, 251; taking off 128 leaves 123, the top of the bump light palette's range.
      // Anything at or below 128 becomes 0 instead of wrapping.
      int light = a * b / 256;
      for (int k = 0; k < 3; ++k) light = light * b / 256;
      values[static_cast<std::size_t>(y * kPanelWidth + x)] = static_cast<std::uint8_t>(light > 128 ? light - 128 : 0);
    }
  }
  panel(2, 0, kBumpLightPaletteOffset, values);

  // Rings, blurred, embossed along a slant: 128 where flat.
  std::vector<double> rings(kPanelWidth * kPanelHeight, 0.0);
  // Each entry is a centre x, a centre y and a radius.
  const int centres[][3] = {{70, 60, 30}, {170, 120, 45}, {110, 150, 20}, {200, 50, 25}};
  for (int y = 0; y < kPanelHeight; ++y) {
    for (int x = 0; x < kPanelWidth; ++x) {
      double v = 0.0;
      for (const auto& ring : centres) {
        // The distance from the ring's line, not from its centre. The height is 70 on the line and
        // about 15.6 three pixels away, and rings that meet add up.
        const double d = exact::Hypot(x - ring[0], y - ring[1]) - ring[2];
        v += 70.0 * exact::Exp(-d * d / 6.0);
      }
      rings[static_cast<std::size_t>(y * kPanelWidth + x)] = v;
    }
  }
  for (int y = 0; y < kPanelHeight; ++y) {
    for (int x = 0; x < kPanelWidth; ++x) {
      const double a = rings[static_cast<std::size_t>(y * kPanelWidth + x)];
      // The slope is taken against the pixel three rows below. Near the bottom that row is held at
      // the last one, so the last row compares with itself and comes out flat at 128.
      const double b = rings[static_cast<std::size_t>(std::min(y + 3, kPanelHeight - 1) * kPanelWidth + x)];
      values[static_cast<std::size_t>(y * kPanelWidth + x)] =
          static_cast<std::uint8_t>(std::clamp(std::lround(128.0 + b - a), 0L, 254L));
    }
  }
  panel(1, 1, kInterferencePaletteOffset, values);
  // Reuses the embossed values, lifting the flat tone from 128 to 129, the ripple palette's ground
  // level. The clamp to 254 above leaves room for this, so no value wraps to 0. The interference
  // panel has to be drawn first.
  for (std::uint8_t& v : values) v = static_cast<std::uint8_t>(v + 1);
  panel(0, 1, kRipplePaletteOffset, values);
  return sheet;
}

}  // namespace

bool WritePreviews(const std::filesystem::path& directory, const BuiltinBlocks& blocks) {
  std::error_code error;
  // The error_code form reports failure without throwing, and a directory that already exists is
  // no error.
  std::filesystem::create_directories(directory, error);
  if (error) return false;
  bool ok = true;
  const PaletteBytes& picture_palette = blocks.portrait.palette;

  // The &= operator evaluates its right side even when ok is already false, so one failed write
  // does not keep the later pictures from being tried.
  ok &= WritePng(directory / "picture.png",
                 IndexedToRgb(blocks.picture.data(), kPictureWidth, kPictureHeight, picture_palette, 960, 720));
  {
    RgbImage stages(3 * 640 + 2 * 8, 480);
    Paste(stages, DisplayToRgb(blocks.portrait.rendered, 640, 480), 0, 0);
    Paste(stages, DisplayToRgb(blocks.portrait.painted, 640, 480), 648, 0);
    Paste(stages, IndexedToRgb(blocks.picture.data(), kPictureWidth, kPictureHeight, picture_palette, 640, 480),
          1296, 0);
    ok &= WritePng(directory / "picture_stages.png", stages);
  }
  {
    // The head, close: the render and the painted canvas (both twice the
    // picture's resolution) around the zoom scene's centre.
    const ColourImage& rendered = blocks.portrait.rendered;
    // Lets the window be given in picture pixels: 120 x 100 from (100, 25), which at scale 2 is
    // 240 x 200 from (200, 50). The painted canvas is read with the same scale and so must be as
    // large as the render. The square output is right because the screen shows picture pixels 1.2
    // times as tall as wide.
    const int scale = rendered.width / kPictureWidth;
    ColourImage head(120 * scale, 100 * scale);
    ColourImage painted_head(120 * scale, 100 * scale);
    for (int y = 0; y < head.height; ++y) {
      for (int x = 0; x < head.width; ++x) {
        head.at(x, y) = rendered.at(100 * scale + x, 25 * scale + y);
        painted_head.at(x, y) = blocks.portrait.painted.at(100 * scale + x, 25 * scale + y);
      }
    }
    RgbImage both(2 * 720 + 8, 720);
    Paste(both, DisplayToRgb(head, 720, 720), 0, 0);
    Paste(both, DisplayToRgb(painted_head, 720, 720), 728, 0);
    ok &= WritePng(directory / "picture_head.png", both);
  }
  {
    // The zoom scene's enlargements of the centre, Z = 60 and Z = 120: the
    // nearest-neighbour maps of its ZoomPicture.
    for (int z : {60, 120}) {
      // The factor 0.625 is 200 / 320, turning a width into the matching height, rounded half up.
      // For z = 60, a is 38 and b and h are 125, so the source rows run from 38 to 162 and the
      // columns from 60 to 259.
      auto zoom_table = [](int k) { return static_cast<int>(std::floor(0.625 * k + 0.5)); };
      const int a = zoom_table(z);
      const int b = zoom_table(320 - 2 * z);
      const int h = ((320 - 2 * z) * 200) / 320;
      std::vector<std::uint8_t> zoomed(kPictureBytes);
      for (int r = 0; r < kPictureHeight; ++r) {
        for (int c = 0; c < kPictureWidth; ++c) {
          const int source = ((b * r) / 200 + a) * 320 + (h * c) / 200 + z;
          zoomed[static_cast<std::size_t>(r * kPictureWidth + c)] = blocks.picture[static_cast<std::size_t>(source)];
        }
      }
      ok &= WritePng(directory / ("picture_zoom_" + std::to_string(z) + ".png"),
                     IndexedToRgb(zoomed.data(), kPictureWidth, kPictureHeight, picture_palette, 960, 720));
    }
  }
  {
    // The bump scene: the lit picture with the light at four places of its
    // circle, then the zoom at three margins, the light passing.
    RgbImage lit(2 * 640 + 8, 2 * 480 + 8);
    const int angles[] = {0, 90, 180, 270};
    for (int k = 0; k < 4; ++k) {
      Paste(lit, Scaled(BumpScenePreview(blocks, LightAt(angles[k], 0)), 640, 480), (k % 2) * 648, (k / 2) * 488);
    }
    ok &= WritePng(directory / "bump_lit.png", lit);
    RgbImage zoomed(3 * 640 + 2 * 8, 480);
    const int zooms[] = {60, 120, 156};
    for (int k = 0; k < 3; ++k) {
      // Pairs each margin with its own light angle: 60 with 40 degrees, 120 with 140 and 156 with
      // 240.
      Paste(zoomed, Scaled(BumpScenePreview(blocks, LightAt(40 + 100 * k, zooms[k])), 640, 480), k * 648, 0);
    }
    ok &= WritePng(directory / "bump_zoom.png", zoomed);
  }
  {
    // The relief the bump scene derives: grey level of every pixel's colour.
    std::vector<std::uint8_t> relief(kPictureBytes);
    for (int i = 0; i < kPictureBytes; ++i) {
      const LevelColour c = Entry(picture_palette, blocks.picture[static_cast<std::size_t>(i)]);
      // The average is cut to a whole level before it is multiplied by 4, so the relief holds only
      // multiples of 4 up to 252. A colour of (10, 20, 33) gives 21 and then 84.
      relief[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(((static_cast<int>(c.red + c.green + c.blue)) / 3) * 4);
    }
    ok &= WritePng(directory / "picture_relief.png",
                   IndexedToRgb(relief.data(), kPictureWidth, kPictureHeight, GreyPalette(256), 960, 720));
  }
  {
    const std::uint32_t offsets[] = {kOpeningPaletteOffset, kRipplePaletteOffset,     kInterferencePaletteOffset,
                                     kPlasmaPaletteOffset,  kWavePaletteOffset,       kBumpLightPaletteOffset,
                                     kPicturePaletteOffset};
    constexpr int kStrip = 28;
    constexpr int kGap = 6;
    // Three columns for each of the 256 entries make 768. The offsets list and both counts of 7
    // must change together.
    RgbImage strips(768, 7 * (kStrip + kGap));
    for (int p = 0; p < 7; ++p) {
      PaletteBytes palette{};
      std::copy_n(blocks.palettes.begin() + offsets[p], kPaletteBytes, palette.begin());
      for (int x = 0; x < 768; ++x) {
        const LevelColour c = Entry(palette, x / 3);
        for (int y = 0; y < kStrip; ++y) strips.Set(x, p * (kStrip + kGap) + y, ToByte(c.red), ToByte(c.green), ToByte(c.blue));
      }
    }
    ok &= WritePng(directory / "palettes.png", strips);
    ok &= WritePng(directory / "palettes_in_use.png", ScenePaletteStills(blocks));
  }
  ok &= WritePng(directory / "ball_texture.png",
                 IndexedToRgb(blocks.ball_texture.data(), kBallTextureSize, kBallTextureSize, OpeningPalette(), 384, 384));
  ok &= WritePng(directory / "glow_sprite.png",
                 IndexedToRgb(blocks.glow_sprite.data(), kGlowSize, kGlowSize, GreyPalette(16), 280, 336));
  {
    // Entries 0 and 255 are replaced for background and ink; any other non-zero value would show
    // as white.
    PaletteBytes ink = GreyPalette(2);
    SetEntry(ink, 0, {4, 6, 16});
    SetEntry(ink, 255, Entry(OpeningPalette(), 255));
    // The factor 1.8 is 720 / 400, the stretch FirstSceneStill gives its banner lines.
    ok &= WritePng(directory / "banner_first.png",
                   IndexedToRgb(blocks.first_banner.data(), kBannerWidth, kFirstBannerLines, ink, 960,
                                static_cast<int>(kFirstBannerLines * 1.8)));
    // Only the ink changes, so the first banner must already be written with the opening scene's
    // colour.
    SetEntry(ink, 255, Entry(PlasmaPalette(), 255));
    ok &= WritePng(directory / "banner_second.png",
                   IndexedToRgb(blocks.second_banner.data(), kBannerWidth, kSecondBannerLines, ink, 960,
                                static_cast<int>(kSecondBannerLines * 1.8)));
  }
  {
    const std::vector<std::uint8_t> ball_texture = MagnifyBallTexture(blocks.ball_texture.data());
    const std::vector<std::uint8_t> spot = PreviewSpotTexture();
    const PaletteBytes palette = OpeningPalette();
    const int angles[][3] = {{0, 0, 0}, {30, 45, 10}, {82, 120, 200}, {200, 300, 60}};
    int view_number = 0;
    for (const auto& angle : angles) {
      std::vector<std::uint8_t> frame(kPictureBytes, 0);
      MeshView ball{160, 100, angle[0], angle[1], angle[2], 1, 1, 1, 20, view_number == 0};
      DrawMeshPreview(blocks.ball_object, ball_texture, ball, frame);
      ok &= WritePng(directory / ("ball_view_" + std::to_string(view_number) + ".png"),
                     IndexedToRgb(frame.data(), kPictureWidth, kPictureHeight, palette, 960, 720));
      // The frame is shared by both meshes, so the ball is wiped before the flat object is drawn.
      std::fill(frame.begin(), frame.end(), 0);
      MeshView flat{160, 100, angle[0], angle[1], angle[2], angle[0], angle[1], angle[2], 11, view_number == 0};
      DrawMeshPreview(blocks.flat_object, spot, flat, frame);
      ok &= WritePng(directory / ("flat_view_" + std::to_string(view_number) + ".png"),
                     IndexedToRgb(frame.data(), kPictureWidth, kPictureHeight, palette, 960, 720));
      ++view_number;
    }
    ok &= WritePng(directory / "first_scene_still.png", FirstSceneStill(blocks, 40, 70));
  }
  return ok;
}

}  // namespace prism::artgen
