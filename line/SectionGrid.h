#pragma once
// The accurate march's finite volumes on a section of layers: each layer
// cut into its own equal intervals, a node at each end of every interval,
// so that faces never cross an interface. Where two layers touch perfectly
// they share the node on the interface, its volume half in each; across a
// contact conductance each side keeps a node of its own and the face
// between them is the contact's. The bore of a hollow section is the first
// node's surface; a solid section's first node is the axis, a disc.
// Volumes, faces and lengths per unit length over pi (m², m).

#include <vector>

#include "line/Section.h"

struct TSectionGrid {
    std::vector<double> Radius; // m, of each node
    // Each node's volume on either side of its radius and the layer there
    // (-1 where there is none: inside the axis or the bore, outside the surface).
    std::vector<double> InnerVolume, OuterVolume;
    std::vector<int> InnerLayer, OuterLayer;
    // The face between node j and j + 1: within layer FaceLayer[j] it
    // conducts Face[j] times the difference of that layer's Kirchhoff
    // variable (2 r / d); across a contact (FaceLayer -1), Face[j] times the
    // difference of temperature (2 r G).
    std::vector<double> Face;
    std::vector<int> FaceLayer;
    std::vector<int> Intervals; // of each layer
    // The nodes either side of each interface, from the inside out.
    std::vector<std::size_t> InterfaceInner, InterfaceOuter;
    std::vector<double> Start; // K: the layer's start, capacity-weighted on a shared node
};

// How many intervals each layer takes of layers in all: in proportion to
// its thickness over the square root of its diffusivity at its start (the
// times heat takes across them, which set where the profile bends), at
// least one each. Two alike halves of a solid take exactly half each.
std::vector<int> LayerIntervals(const TSection& section, int layers);

TSectionGrid SectionGridOf(const TSection& section, int layers);

// Whether the march on the section is linear: every layer's properties
// constant, no latent heat, and each zone convection at a constant
// coefficient with no radiation.
bool SectionLinear(const TSection& section, const TLine& line);

// rho c of a layer at a temperature, and the section's mass per unit length
// over pi at each layer's start.
double LayerCapacity(const TMaterial& material, double temperature);
double MassOverPi(const TSection& section);
