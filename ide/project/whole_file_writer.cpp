#include "whole_file_writer.h"

#include "whole_writes.h"

#include <QSaveFile>

bool writeWholeFile(const QString& path, const QByteArray& data, QString* reason, bool directWriteFallback)
{
    WholeWrites<QSaveFile> file(path);
    file.setDirectWriteFallback(directWriteFallback);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    *reason = file.errorString();
    return false;
}
