#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// Who is in the audit right now, opened from the "LIVE" badge; the owner of a live session can end it.
class LiveSessionSheet : public QWidget
{
    Q_OBJECT

public:
    struct Viewer
    {
        QString userName;
        std::optional<QString> deviceId;
    };
    struct Input
    {
        QList<Viewer> viewers;
        QString thisDeviceId;
        bool sessionActive = false; // as it was when the sheet opened
        bool isOwner = false;
    };

    LiveSessionSheet(const Input& input, QWidget* parent);

Q_SIGNALS:
    void dismissRequested();
    // The sheet closes first; the caller then ends the session.
    void endSessionRequested();
};
