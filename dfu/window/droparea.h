#pragma once

#include <QLabel>
#include <QString>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// The drop zone through which the user picks a firmware package: exactly one
// local file dragged onto it, or a file chosen in a dialog after a
// double-click. It reports the path with changed() and does not look into
// the file. The last path is kept under "UI/DropArea_File".
//
// Its text stays right of the picture and inside the dashed frame. Its size
// hints do not depend on its current size nor on the file shown: a long file
// name is elided, not a reason for the window to grow.
class DropArea : public QLabel
{
    Q_OBJECT

public:
    static constexpr char SettingsKey[] = "UI/DropArea_File";
    static constexpr char Picture[] = ":/dfu/images/firmware.svg";
    static constexpr int MaxPictureSize = 128;
    // The picture's left edge and its distance from the bottom edge.
    static constexpr int PictureLeft = 8;
    static constexpr int PictureBottom = 9;
    // The dashed frame's inner edge (inset 6, pen 3) and a gap to the text.
    static constexpr int FrameMargin = 10;

    explicit DropArea(QWidget *parent = nullptr);

    // The side of the picture in an area of that size.
    static int pictureSize(int width, int height);

    // The smallest area in which the invitation text fits beside the
    // picture and inside the frame.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

public slots:
    // Accepts drops again and shows the invitation text.
    void clear();

signals:
    void changed(QString file);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The local file of a drag that carries exactly one; empty otherwise.
    static QString droppedFile(const QMimeData *data);
    static QString invitationText();
    // Shows the dropped file's name, elided to the room the text has.
    void showFileName();

    bool m_dark;
    // The name of the dropped file; empty while the invitation is shown.
    QString m_fileName;
};
