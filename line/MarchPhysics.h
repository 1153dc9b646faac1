#pragma once
// What the march reads of a line beyond its zones: the wire's radius, speed
// and initial temperature, and the material's diffusivity and conductivity.

#include "line/Line.h"

// A temperature in degrees Celsius, as every client shows it.
double Celsius(const TQuantity& temperature);

struct TMarchPhysics {
    double Radius;       // m
    double Diffusivity;  // m²/s
    double Speed;        // m/s
    double Initial;      // C
    double Conductivity; // W/(m K)
};

// The diffusivity and conductivity at the initial temperature where the
// properties vary: they only size the parts of each zone's start then.
TMarchPhysics MarchPhysicsOf(const TLine& line);
