#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "support/BackendStandInTables.h"

class BackendStandInRealtime;
class BackendStandInServer;
class QHttpServerRequest;
class QTcpSocket;

// A strict local stand-in of the backend on 127.0.0.1: REST tables, auth, storage and realtime over real
// HTTP and WebSocket connections. It refuses what the real service refuses, with the same status codes
// and error bodies, and can be told to fail on demand.
class BackendStandIn : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        quint16 port = 0; // 0: any free port
        QString anonKey = QStringLiteral("local-stand-in-anon-key");
        int accessTokenLifetimeSeconds = 3600;
        // A spent refresh token still refreshes this long after its first use (the service's default),
        // for a client that lost the answer of that first refresh.
        int refreshTokenReuseIntervalSeconds = 10;
        // Where the tables, users, sessions, signing secret and stored objects live, so that a stand-in
        // started again on the same file loses nothing, as a real service that restarts. Empty: memory.
        QString dataFile;
    };

    struct User
    {
        QString authUserId;
        QString companyUserId;
        QString email;
    };

    struct RecordedRequest
    {
        QByteArray method;
        QString path;
        QString query; // as sent, percent-encoded
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    explicit BackendStandIn(QObject* parent = nullptr);
    explicit BackendStandIn(const Options& options, QObject* parent = nullptr);
    ~BackendStandIn() override;

    bool start();
    quint16 port() const;
    QUrl url() const;
    const QString& anonKey() const { return m_options.anonKey; }

    // Seeding: a company with its schema's tables, and users that can sign in. A company whose schema,
    // or a user whose e-mail, is already there is the one that answers.
    QString addCompany(
        const QString& schema, const QString& accessCode, const QString& name = QStringLiteral("Company"));
    User addUser(const QString& email, const QString& password, const QString& companyId = {},
        bool companyAdmin = false);
    // A session as the portal would hand it over, without a password sign-in.
    QJsonObject issueSession(const QString& email);
    // Whether a user with this e-mail signs in with this password (the portal stand-in asks).
    bool passwordMatches(const QString& email, const QString& password) const;

    standin::BackendStandInTables& tables() { return m_tables; }
    QJsonArray rows(const QString& table) const { return m_tables.rows(table); }
    std::optional<QJsonObject> row(const QString& table, const QString& id) const;
    QByteArray object(const QString& bucketAndPath) const { return m_objects.value(bucketAndPath); }

    // Faults on demand.
    enum class Fault {
        refuse, // answered with the given status and body, nothing carried out
        hang, // the request is taken and never answered
        dropAfterWrite, // the request is carried out, then the connection is cut before the answer
        truncateAfterWrite, // the request is carried out and answered with half of its body
    };
    // The request `skip` requests from now under pathPrefix (0: the next one) meets the fault.
    void faultRequestAt(
        int skip, Fault fault, const QString& pathPrefix = {}, int status = 503, const QByteArray& body = {});
    void failNextRequests(int count, int status, const QByteArray& body = {}, const QString& pathPrefix = {});
    // Forgets the faults and failures not met yet.
    void clearFaults();
    void refuseNextWritesWithRowLevelSecurity(const QString& table, int count = 1);
    void setResponseDelay(int milliseconds) { m_delayMs = milliseconds; }
    // As a stopped process: requests are taken and left unanswered (no faults met) until resume, which
    // carries them out in the order they came and answers those whose caller still waits.
    void pause();
    void resume();
    // Requests the predicate picks are carried out at once but answered only on resume(), which holds no
    // more: a read that saw the rows of before a change answers after it.
    void holdRequestsWhen(std::function<bool(const RecordedRequest&)> predicate);
    int heldRequestCount() const { return static_cast<int>(m_pausedRequests.size()); }
    void refuseNextJoins(int count);
    // Joins that arrive while held wait unanswered, as on a slow server, and changes meanwhile reach
    // nobody on those channels; releasing carries them out in the order they came.
    void holdJoins();
    void releaseJoins();
    void dropWebSockets();
    // Delivers a change message as if a row had been written, without writing it: a teammate's burst,
    // or a message about a row the tables never held.
    void publishChange(const standin::RowChange& change);
    // Moves the stand-in's clock, so that tokens it gave out expire.
    void advanceClock(int seconds) { m_clockOffsetSeconds += seconds; }

    // What arrived, for the tests' checks.
    const QList<RecordedRequest>& requests() const { return m_requests; }
    int requestCount(const QString& pathPrefix) const;
    int webSocketConnectionCount() const;
    QJsonObject presenceOf(const QString& topic) const;

    qint64 now() const;
    std::optional<standin::Caller> callerForToken(const QString& token, QString* problem) const;

Q_SIGNALS:
    // As it arrives, before it is carried out or meets its fault.
    void requestReceived(const QString& path);
    void requestHandled(const QString& path);

private:
    friend class BackendStandInServer;
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    bool handle(const QHttpServerRequest& request, QTcpSocket* socket);
    Reply route(const RecordedRequest& request);
    Reply handleAuth(const RecordedRequest& request, const QString& path);
    Reply handleStorage(const RecordedRequest& request, const QString& path);
    Reply handleRest(const RecordedRequest& request, const QString& table);
    // A new session, or one more token pair of an existing one.
    QJsonObject makeSession(
        const QString& authUserId, const QString& sessionId = {}, const QString& refresh = {});
    QString signToken(const QJsonObject& claims) const;
    std::optional<QJsonObject> verifyToken(const QString& token, QString* problem) const;
    // The state beside the tables, read back from the data file and written after each change.
    void loadState();
    void saveAuthState();
    void storeObject(const QString& key, const QByteArray& body);

    Options m_options;
    std::unique_ptr<BackendStandInServer> m_server;
    std::unique_ptr<BackendStandInRealtime> m_realtime;
    standin::BackendStandInTables m_tables;
    QByteArray m_secret;

    struct AuthUser
    {
        QString id;
        QString email;
        QString password;
    };
    QHash<QString, AuthUser> m_usersById;
    struct RefreshToken
    {
        QString userId;
        QString sessionId;
        bool used = false;
        qint64 usedAt = 0;
        // The token its refresh gave, while it is the session's current one.
        QString child;
    };
    QHash<QString, RefreshToken> m_refreshTokens;
    QHash<QString, QByteArray> m_objects;

    struct ForcedFailure
    {
        int count;
        int status;
        QByteArray body;
        QString pathPrefix;
    };
    QList<ForcedFailure> m_failures;
    struct ScheduledFault
    {
        int skip;
        Fault fault;
        QString pathPrefix;
        int status;
        QByteArray body;
    };
    QList<ScheduledFault> m_scheduledFaults;
    std::optional<ScheduledFault> takeScheduledFault(const QString& path);
    QHash<QString, int> m_rlsRefusals;
    int m_delayMs = 0;
    bool m_paused = false;
    std::function<bool(const RecordedRequest&)> m_holdWhen;
    QList<std::function<void()>> m_pausedRequests;
    qint64 m_clockOffsetSeconds = 0;
    QList<RecordedRequest> m_requests;
};
