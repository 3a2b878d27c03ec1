/*
 * Starts the program, blocks until its first line of output can be read as the address, and kills
 * the process on destruction.
 */
#include "support/StandInProcess.h"

StandInProcess::StandInProcess(const QString& program, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    // The 10 seconds start anew with each piece of output; a failed wait ends the loop.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
    m_url = QString::fromUtf8(m_process.readLine()).trimmed();
}

StandInProcess::~StandInProcess()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}
