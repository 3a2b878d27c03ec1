#pragma once

// The buttons of the shared dialogs: a box of radius 12 with the label centred; destructive ones
// are tinted in the error colour.
//   auto* del = new DialogActionButton(tr("Delete"), true, this);
//   connect(del, &QAbstractButton::clicked, ...);

#include <QAbstractButton>

class DialogActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    DialogActionButton(const QString& label, bool destructive, QWidget* parent = nullptr);

    bool isDestructive() const { return m_destructive; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_destructive;
    bool m_hovered = false;
};
