#include "dfu_package.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

bool fail(const DfuWarning &warn, const QString &message)
{
    warn(message);
    return false;
}

DfuPackageHeader readHeader(const QByteArray &bytes)
{
    DfuPackageHeader header;
    header.magic = qFromLittleEndian<quint32>(bytes.constData());
    header.hardwareId = qFromLittleEndian<quint32>(bytes.constData() + 4);
    header.infoLength = qFromLittleEndian<quint32>(bytes.constData() + 8);
    return header;
}

// Where the image starts: after the header, the info and its padding.
qint64 imageOffset(const DfuPackageHeader &header)
{
    const qint64 info = header.infoLength;
    return DfuPackageHeader::Size + info + (4 - info % 4) % 4;
}

// The description: base64 text whose decoded Latin-1 bytes end at the first
// NUL byte.
QString decodeInfo(const QByteArray &base64)
{
    QByteArray text = QByteArray::fromBase64(base64);
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return QString::fromLatin1(text);
}

} // namespace

bool checkFirmwarePackage(QFile &file, FirmwarePackage *package, const DfuStatusReader &readStatus,
                          const DfuWarning &warn)
{
    // The messages belong to the updater window's translation context.
    const QString invalid = QCoreApplication::translate("HIDDfu", "Firmware package is invalid");
    const QString name = QFileInfo(file.fileName()).fileName();
    // Everything that is checked, offered and written comes from this one
    // read. The file is closed at once: it is not read again, and a warning
    // box runs an event loop in which the file's owner may go away. At most
    // the size the file reports is read, so a device that never ends is not
    // read on and on; a larger file than any bootloader takes is not read.
    const qint64 fileSize = file.size();
    const QByteArray bytes = fileSize > DfuPackageHeader::MaxFileSize ? QByteArray() : file.read(fileSize);
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();
    const qint64 size = bytes.size();
    if (!readable || size < DfuPackageHeader::MinimumFileSize)
        return fail(warn, invalid);
    const DfuPackageHeader header = readHeader(bytes);
    if (header.magic != DfuPackageHeader::Magic)
        return fail(warn, QCoreApplication::translate("HIDDfu", "%1 is not a firmware package").arg(name));
    // The info is bounded, must end inside the file and leave an image
    // behind it.
    const qint64 image = imageOffset(header);
    if (header.infoLength > DfuPackageHeader::MaxInfoLength || image >= size)
        return fail(warn, invalid);

    DFUStatus status;
    if (!readStatus(&status) || status.hardwareId != header.hardwareId) {
        return fail(warn, QCoreApplication::translate("HIDDfu", "Incompatible hardware detected.\n"
                                                                "%1 firmware package is designed for a different board")
                              .arg(name));
    }

    package->info = decodeInfo(bytes.mid(DfuPackageHeader::Size, int(header.infoLength)));
    package->image = bytes.mid(int(image));
    return true;
}
