#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A home folder of the application's own (preferences, database and the backend's configuration below
// its data root), for starting the real program in a process of its own.
struct PrivateHome
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    PrivateHome();

    // The program's data root: its folders and preferences, whatever the system.
    QString root() const;

    // `count` audits of this device's auditor; with `signedIn`, the device is signed in to a company as
    // that auditor (no session stored, so the start checks it with the backend).
    void seedAudits(int count, bool signedIn) const;
    // Where the program finds its backend.
    void pointAtBackend(quint16 port) const;
};

// Seconds from the start of `program` to its "first-frame" line (the frame that draws a widget named
// `probeWidget` when given), or a negative value without one within 15 s.
double secondsToFirstFrame(
    const QString& program, const QProcessEnvironment& env, const QString& probeWidget = {});
