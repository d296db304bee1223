#ifndef KOLM_TEST_KEPT_PICTURE_H
#define KOLM_TEST_KEPT_PICTURE_H

// A picture of a widget kept for a person to look at: shown, grabbed and
// saved as a PNG file in the build tree.
//
//     QVERIFY(keepPicture(widget, QStringLiteral(KOLM_SCREENSHOT_DIR), "name"));

#include "pixel_count.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

// Shows `widget` and saves its picture as DIRECTORY/NAME.png; true when the
// file reads back at the picture's size and shows more than one colour.
inline bool keepPicture(QWidget &widget, const QString &directory, const QString &name)
{
    widget.show();
    if (!QDir().mkpath(directory) || !QTest::qWaitForWindowExposed(&widget))
        return false;
    const QPixmap picture = widget.grab();
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    if (!picture.save(path))
        return false;
    const QImage saved(path);
    return saved.size() == picture.size() && hasSeveralColours(saved);
}

#endif
