#pragma once

#include <QWidget>

class PlainLabel;

// What an editor shows in place of its form when the record it was opened for is not there to edit
// (gone, or unreadable): an app bar, a warning, why, and the way back. Its parts are named after the
// prefix: prefix + "_page", "_text" and "_back".
class UnavailablePage : public QWidget
{
    Q_OBJECT

public:
    UnavailablePage(const QString& title, const QString& prefix, QWidget* parent = nullptr);
    void setReason(const QString& text);

Q_SIGNALS:
    void backRequested();

private:
    PlainLabel* m_reason = nullptr;
};
