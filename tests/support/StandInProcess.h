#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The stand-in's executable in a process of its own, as the real service would be, so that its work is
// neither counted nor kept in the measuring process. The first line it prints is its address.
class StandInProcess
{
public:
    StandInProcess(const QString& program, const QStringList& arguments);
    ~StandInProcess();

    // Empty when it did not start.
    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};
