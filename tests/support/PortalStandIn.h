#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class BackendStandIn;
class PortalStandInServer;

// A local stand-in of the maker's web portal on 127.0.0.1: POST /api/verify-login, the same address by
// GET (the login's connectivity probe) and GET /echo (the internet probe). Scripted answers are served
// first, in order; without one, the login is checked against the companies and users of the backend
// stand-in, and a success carries a real session of that backend.
class PortalStandIn : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0; // a large value stands for a portal that never answers
    };

    struct Received
    {
        QByteArray method;
        QString path;
        QJsonObject body;
    };

    explicit PortalStandIn(BackendStandIn* backend = nullptr, QObject* parent = nullptr);
    ~PortalStandIn() override;

    bool start(quint16 port = 0);
    QUrl url() const;
    QUrl echoUrl() const;

    void answerNext(const Answer& answer) { m_script.append(answer); }
    // The full name the portal returns for a user (the backend stand-in keeps none).
    void setFullName(const QString& email, const QString& name) { m_fullNames.insert(email.toLower(), name); }

    // A success body as the portal writes it; `session` empty leaves the session out.
    static QByteArray successBody(
        const QJsonObject& user, const QJsonObject& company, const QJsonObject& session = {});
    static QByteArray failureBody(const QString& error);

    const QList<Received>& received() const { return m_received; }
    int loginCount() const;

Q_SIGNALS:
    void requestReceived(const QString& path);

private:
    friend class PortalStandInServer;
    Answer route(const Received& request);
    Answer verify(const QJsonObject& body);

    QPointer<BackendStandIn> m_backend;
    std::unique_ptr<PortalStandInServer> m_server;
    QList<Answer> m_script;
    QHash<QString, QString> m_fullNames;
    QList<Received> m_received;
};
