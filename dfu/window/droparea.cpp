/*
 * A QLabel that paints a filled rounded box, a dashed frame and a picture at the lower left. In
 * the room to the picture's right it shows either the invitation or the chosen file's name. A drop
 * and a dialog choice both store the path in the settings and emit changed(). A drop also shows
 * the file name, while a dialog choice turns drops off until clear() is called. resizeEvent() sets
 * the contents margins from pictureSize(), the same size paintEvent() draws the picture at, so the
 * text never covers the picture.
 */
#include "droparea.h"

#include "dfu_images.h"
#include "themedetector.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSettings>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

DropArea::DropArea(QWidget *parent)
    : QLabel(parent)
    , m_dark(ThemeDetector::isDarkThemeEnabled())
{
    initDfuImages();
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFrameStyle(QFrame::NoFrame);
    QFont larger = font();
    larger.setPointSizeF(larger.pointSizeF() + 2);
    setFont(larger);
    clear();
}

int DropArea::pictureSize(int width, int height)
{
    // Half the height, a third of the width, capped at MaxPictureSize. For example, 300x200 gives
    // min(100, 100, 128) = 100, and 600x400 gives 128.
    return std::min({height / 2, width / 3, MaxPictureSize});
}

QSize DropArea::minimumSizeHint() const
{
    QTextDocument invitation;
    invitation.setDocumentMargin(0);
    invitation.setDefaultFont(font());
    invitation.setHtml(invitationText());
    const QSize text = invitation.size().toSize();
    // The picture takes at most a third of the width: two thirds hold the
    // text, its distance from the left edge and the frame on the right.
    const int width = (text.width() + PictureLeft + FrameMargin) * 3 / 2 + 1;
    return QSize(width, text.height() + 2 * FrameMargin);
}

QSize DropArea::sizeHint() const
{
    return minimumSizeHint();
}

void DropArea::clear()
{
    // A dialog choice turns drops off, and this is the only place that turns them back on.
    setAcceptDrops(true);
    m_fileName.clear();
    setText(invitationText());
}

QString DropArea::invitationText()
{
    return tr("Drop firmware file<br>here");
}

void DropArea::showFileName()
{
    // Runs on every resize as well, so the elision follows the current contents width.
    if (!m_fileName.isEmpty())
        setText(fontMetrics().elidedText(m_fileName, Qt::ElideMiddle, contentsRect().width()));
}

QString DropArea::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Several URLs or a non-local URL are refused alike; an empty result means the drag is not
    // accepted.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

void DropArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DropArea::dragMoveEvent(QDragMoveEvent *event)
{
    // Move events only arrive once dragEnterEvent has accepted the drag, so only checked drags get
    // here.
    event->acceptProposedAction();
}

void DropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void DropArea::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    QSettings().setValue(QLatin1String(SettingsKey), path);
    m_fileName = QFileInfo(path).fileName();
    showFileName();
    // A receiver may delete the area.
    const QPointer<DropArea> alive(this);
    emit changed(path);
    if (alive)
        event->acceptProposedAction();
}

void DropArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // On the heap: the area may be deleted while the dialog runs, and would
    // take a dialog on the stack with it.
    const QPointer<DropArea> alive(this);
    QPointer<QFileDialog> dialog = new QFileDialog(this, tr("Select DFU File"),
                                                   QSettings().value(QLatin1String(SettingsKey)).toString(),
                                                   tr("DFU Files (*.dfu)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // exec() runs an event loop in which the dialog or the area may be deleted. Either loss drops
    // the choice.
    const bool chosen = dialog->exec() == QDialog::Accepted && dialog && alive;
    const QString path = chosen ? dialog->selectedFiles().value(0) : QString();
    // Deleting a null QPointer does nothing, so this also holds when the dialog went with the
    // area.
    delete dialog;
    if (path.isEmpty())
        return;
    QSettings().setValue(QLatin1String(SettingsKey), path);
    // Unlike a drop, a dialog choice keeps the current text and turns further drops off.
    setAcceptDrops(false);
    emit changed(path);
}

void DropArea::paintEvent(QPaintEvent *event)
{
    const int w = width();
    const int h = height();
    {
        // The painter is scoped so it ends before QLabel::paintEvent paints the text on top with
        // its own painter.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(m_dark ? "#80ffffff" : "#80000000"), 1, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(QColor(m_dark ? "#a0303030" : "#a0d6d6d6"));
        // The outer box is inset 1 px. The dashed frame below is inset 6 px with a 3 px pen, which
        // FrameMargin keeps the text inside.
        painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5, Qt::AbsoluteSize);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(3);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(6, 6, w - 12, h - 12), 5, 5, Qt::AbsoluteSize);
        const int side = pictureSize(w, h);
        QSvgRenderer picture(QString::fromLatin1(Picture));
        // The picture sits on the bottom. For example, h 200 and side 100 put its top at 200-9-100
        // = 91.
        picture.render(&painter, QRectF(PictureLeft, h - PictureBottom - side, side, side));
    }
    QLabel::paintEvent(event);
}

void DropArea::resizeEvent(QResizeEvent *event)
{
    // The text is centred in the room right of the picture, never over it,
    // and inside the frame.
    setContentsMargins(PictureLeft + pictureSize(event->size().width(), event->size().height()), FrameMargin,
                       FrameMargin, FrameMargin);
    showFileName();
    QLabel::resizeEvent(event);
}
