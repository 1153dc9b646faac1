#pragma once
// A file written whole or not at all, through QSaveFile: the old file stays
// as it was unless every byte of the new one was written.

#include <QByteArray>
#include <QString>

// False with the reason when the file could not be written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString& reason);
