#ifndef KOLM_QELIDEDLABEL_H
#define KOLM_QELIDEDLABEL_H

// A one-line label that shows as much of its text as its width holds, cut
// short with an ellipsis: it prefers the whole text's width but can shrink
// to the ellipsis, so however long the text, it never widens its window.

#include <QLabel>

class QElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit QElidedLabel(QWidget *parent = nullptr);

    // The whole text; the label shows what of it fits.
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the text has, and the size the label takes to show a text
    // whole on one line.
    int textRoom() const;
    QSize sizeFor(const QString &text) const;
    void elide();

    QString m_text;
};

#endif
