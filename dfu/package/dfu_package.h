#pragma once

#include "dfu_status.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QFile;

// A firmware package (.dfu), all numbers unsigned 32-bit little-endian:
//   magic 0x424210F0, hardwareId, infoLength N,
//   N bytes of base64 info text, padding to a multiple of 4,
//   then the image up to the end of the file, written from address 0.
struct DfuPackageHeader
{
    static constexpr uint32_t Magic = 0x424210F0;
    static constexpr int Size = 12;
    // The header and at least 4 image bytes.
    static constexpr int MinimumFileSize = 16;
    // The info is a version text: a package whose header claims more is
    // not one (it would be read, decoded and shown whole).
    static constexpr uint32_t MaxInfoLength = 4096;
    // Far more than any bootloader has room for: a larger file is not a
    // package, and is not read into memory.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    uint32_t magic = 0;
    uint32_t hardwareId = 0;
    uint32_t infoLength = 0;
};

// Reads the connected bootloader's status; false when it cannot.
using DfuStatusReader = std::function<bool(DFUStatus *status)>;
// Shows the user why a package was refused.
using DfuWarning = std::function<void(const QString &message)>;

// A package as it was checked: its description and its image.
struct FirmwarePackage
{
    QString info;
    QByteArray image;
};

// Checks that the open `file`, positioned at its start, is a package for the
// connected board. The file is read once, whole, and closed: on success
// `package` holds the description and the image of the bytes that were
// checked, so that a file rewritten afterwards changes nothing of what is
// offered and written. On failure the reason goes to `warn`. The bootloader
// is asked for its status only once the file itself has passed, so a file
// that is no package causes no traffic.
bool checkFirmwarePackage(QFile &file, FirmwarePackage *package, const DfuStatusReader &readStatus,
                          const DfuWarning &warn);
