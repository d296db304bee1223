#include "elidedlabel.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QtMath>

QElidedLabel::QElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // Measured and cut as plain characters: markup in a text shows as typed.
    setTextFormat(Qt::PlainText);
}

void QElidedLabel::setText(const QString &text)
{
    m_text = text;
    elide();
    updateGeometry();
}

QSize QElidedLabel::sizeHint() const
{
    return sizeFor(m_text);
}

QSize QElidedLabel::minimumSizeHint() const
{
    return sizeHint().boundedTo(sizeFor(QStringLiteral("\u2026")));
}

void QElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

int QElidedLabel::textRoom() const
{
    return contentsRect().width() - 2 * margin();
}

QSize QElidedLabel::sizeFor(const QString &text) const
{
    // Whole pixels that hold the text's fractional width: the cut measures
    // that width.
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return QSize(qCeil(metrics.horizontalAdvance(text)) + margins.left() + margins.right(),
                 qCeil(metrics.height()) + margins.top() + margins.bottom())
           + QSize(2 * margin(), 2 * margin());
}

void QElidedLabel::elide()
{
    QLabel::setText(fontMetrics().elidedText(m_text, Qt::ElideRight, textRoom()));
}
