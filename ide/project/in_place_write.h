#pragma once

#include <QByteArray>
#include <QString>

// Writes data over the existing file at path in place, for a file whose
// folder takes no temporary file. No byte of the old text is given up
// before the new text is safe: the room a longer text needs is reserved
// first, and where it cannot be reserved ahead, the bytes written over are
// kept and written back when a write fails; the file is cut to the new
// length last. On failure the file is byte for byte as it was, the result
// is false and *reason holds the system's error text.
bool writeInPlace(const QString& path, const QByteArray& data, QString* reason);
