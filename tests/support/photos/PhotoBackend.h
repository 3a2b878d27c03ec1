#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class BackendStandIn;

// The stand-in with the company "acme" and its user, the process-wide client made for it, and photos put
// into its bucket as the photo pass would.
class PhotoBackend
{
public:
    PhotoBackend();
    ~PhotoBackend();

    // False when the stand-in or the client could not be started.
    bool start();
    BackendStandIn& standIn() const { return *m_standIn; }
    // The public address prefix of the bucket, up to and with its final "/".
    QString publicPrefix() const;
    // Signs in once, then uploads; false when either fails.
    bool upload(const QString& storagePath, const QByteArray& bytes);

private:
    std::unique_ptr<BackendStandIn> m_standIn;
};
