#pragma once
// vorelda-cli --line FILE with uncertain inputs (--uncertain KEY=±X%, the
// file's [uncertainty] table): the line's answers as without them, then
// each answer's standard uncertainty and the inputs' shares, and with
// --monte-carlo N a check by N draws on every core.

class QCommandLineParser;

void AddUncertaintyOptions(QCommandLineParser& parser);

// Whether an option of the uncertainty is given.
bool UncertaintyAsked(const QCommandLineParser& parser);

// The line's answers, with their uncertainties where any input has one;
// exactly AnswerLine's where none has. Returns the exit code.
int AnswerLineWithUncertainty(const QCommandLineParser& parser, char decimalSymbol);
