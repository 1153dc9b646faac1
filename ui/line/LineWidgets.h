#pragma once
// What the line window's panels share: the small sign beside a field that
// tells why its value cannot be used, the field marked alike, and the texts
// between the line's strings and the widgets'.

#include <QString>

#include <string>

class QLabel;
class QWidget;

// The line file's numbers are written with '.', and so is everything the
// window reads and shows.
inline constexpr char LineDecimalSymbol = '.';

inline QString Text(const std::string& text) { return QString::fromStdString(text); }

inline std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// A warning sign, hidden until SetWarning gives it a reason; hidden, it
// keeps its room, so that the fields beside it do not move.
QLabel* NewProblemSign(QWidget* parent);

// Shows the sign with why as its tool tip, or hides it when why is empty.
void SetWarning(QLabel* sign, const QString& why);

// A field whose text cannot be used, on a pale red ground.
void MarkEdit(QWidget* edit, bool bad);
