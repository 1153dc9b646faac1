#pragma once
// The tool's answer options beside the result file: --target and --of,
// --exact, --solve, --sweep and --jobs (a sweep also takes the export's
// --csv for its summary), read once into a request.

#include <optional>
#include <string>
#include <vector>

#include <QCommandLineParser>

#include "calc/InputFields.h"
#include "calc/Target.h"

struct TSweepOption {
    int Field = DensityField;
    std::string Name;               // the option's name
    std::vector<std::string> Texts; // the texts the field takes, in order
};

struct TAnswerRequest {
    std::optional<double> Target;
    TargetQuantity Quantity = TargetQuantity::Mean;
    bool Exact = false;
    bool SolveSpeed = false;
    std::vector<TSweepOption> Sweeps;
    std::optional<std::string> SweepCsv; // the summary's file, "-" for standard output
    unsigned Jobs = 0;                   // 0: one per core
    // The answers that replace the run: neither writes a result file.
    bool ReplacesTheRun() const { return SolveSpeed || !Sweeps.empty(); }
    // The answers printed after a run.
    bool AfterTheRun() const { return Target || Exact; }
};

void AddAnswerOptions(QCommandLineParser& parser);

// Reads and checks the answer options with the given decimal symbol; on a
// usage error returns nothing with the reason in error.
std::optional<TAnswerRequest> ReadAnswerOptions(const QCommandLineParser& parser, char decimalSymbol,
                                                std::string& error);
