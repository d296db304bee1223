#include "whole_file_writer.h"

#include "in_place_write.h"
#include "whole_writes.h"

#include <QFileInfo>
#include <QSaveFile>

bool writeWholeFile(const QString& path, const QByteArray& data, QString* reason, bool directWriteFallback)
{
    WholeWrites<QSaveFile> file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (file.write(data) == data.size() && file.commit())
            return true;
    } else if (directWriteFallback && file.error() == QFileDevice::OpenError && QFileInfo(path).isFile()) {
        // No temporary file beside it: the file itself is written over,
        // without QSaveFile's own fallback, which empties it first.
        return writeInPlace(path, data, reason);
    }
    *reason = file.errorString();
    return false;
}
