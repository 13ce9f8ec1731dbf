#pragma once
// The sitter of the portrait, modelled in signed distances: a woman in
// three-quarter view, hair drawn back into a low knot, a pearl at her ear, a
// dark dress with a pale edge at its neckline. World units are centimetres;
// the camera looks along -z from the front.

#include "vec3.h"

namespace prism::artgen {

enum class SitterMaterial { kSkin, kLips, kEyeWhite, kHair, kDress, kChemise, kPearl };

class Sitter {
 public:
  Sitter();

  // Distance from a world point to the sitter's surface.
  double Distance(Vec3 world) const;
  // What the surface nearest to a world point is made of.
  SitterMaterial MaterialAt(Vec3 world) const;

  // How much a world point on the face belongs to the lips, 0 to 1: paint
  // follows the lips' shape, not just the parts that stand out of the face.
  double LipShare(Vec3 world) const;
  // Likewise for the eyebrows, painted on the brow.
  double BrowShare(Vec3 world) const;
  // And for the lash line along each upper lid.
  double LashShare(Vec3 world) const;

  // A sphere that holds the whole figure, for skipping rays that miss it.
  Vec3 bound_centre() const { return bound_centre_; }
  double bound_radius() const { return bound_radius_; }

  // Points in the head's and the body's own frames (x to the sitter's left,
  // y up, z where she faces).
  Vec3 ToHead(Vec3 world) const;
  Vec3 ToBody(Vec3 world) const;
  Vec3 HeadDirectionToWorld(Vec3 head) const;
  Vec3 HeadToWorld(Vec3 head) const;

  // Eye centres in head space (left of the picture first) and the eyes'
  // radius; the gaze is towards the painter.
  Vec3 EyeCentre(int eye) const;
  static constexpr double kEyeRadius = 1.2;
  Vec3 camera() const { return camera_; }

  // Where the hair is gathered, in head space: strands run towards it.
  static Vec3 KnotCentre();

 private:
  double HeadDistance(Vec3 head, double body) const;
  double FaceDistance(Vec3 head) const;
  double EyeDistance(Vec3 head) const;
  double LipDistance(Vec3 head) const;
  double HairDistance(Vec3 head) const;
  double PearlDistance(Vec3 head) const;
  double BodyDistance(Vec3 body) const;
  double DressDistance(Vec3 body, double body_distance) const;
  double ChemiseDistance(Vec3 body, double body_distance) const;
  static double NecklineHeight(double x);

  Vec3 head_origin_;
  Turn head_yaw_;
  Turn head_pitch_;
  Turn head_roll_;
  Vec3 body_origin_;
  Turn body_yaw_;
  Vec3 camera_;
  Vec3 bound_centre_;
  double bound_radius_ = 0.0;
};

}  // namespace prism::artgen
