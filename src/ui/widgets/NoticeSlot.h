#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The place under a page's app bar for its cloud notice (that the cloud is not answering, or why a
// session stays open): hidden while there is nothing to say. A new text replaces the notice, and the
// keyboard focus on its retry stays on the new one's. The notice's parts are named as makeCloudNotice
// names them after `namePrefix`.
class NoticeSlot : public QWidget
{
public:
    NoticeSlot(QString namePrefix, int topMargin, QWidget* parent);

    // `retry`, when given, is the notice's Retry button; it is read when the text changes.
    void setNotice(const QString& text, const std::function<void()>& retry);
    QString text() const { return m_shown; }

private:
    QString m_namePrefix;
    QString m_shown;
    QPointer<QWidget> m_notice;
};
