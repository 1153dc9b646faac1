#pragma once
// vorelda-cli --line FILE --measured M.csv --fit KEY [--fit KEY ...]
// [--write-fitted OUT]: the line's inputs named by KEY fitted to measured
// temperatures, and the line with the fitted values written.

class QCommandLineParser;

void AddFitOptions(QCommandLineParser& parser);

bool FitRequested(const QCommandLineParser& parser);

// Returns the exit code.
int AnswerFit(const QCommandLineParser& parser, char decimalSymbol);
