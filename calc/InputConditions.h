#pragma once
// The parameter set of one calculation run. The input checks are its only
// writer; the march and the two file writers read it.

#include <cstdint>
#include <string>

struct TInputConditions {
    double Density = 0.0;            // g/cm3
    double SpecificHeat = 0.0;       // cal/(g.C)
    double Conductivity = 0.0;       // cal/(s.cm.C)
    double Diameter = 0.0;           // cm
    double HeatTransferCoeff = 0.0;  // cal/(cm2.s.C)
    double Length = 0.0;             // cm, z runs from 0 to Length
    double Speed = 0.0;              // m/min
    double OuterTemperature = 0.0;   // C
    double InitialTemperature = 0.0; // C
    double Increment = 0.0;          // cm, the axial step
    std::int32_t Layers = 0;         // concentric layers; Layers + 1 nodes
    std::string SaveFileName;        // bytes as typed; relative to the current directory
};
