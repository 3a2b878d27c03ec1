#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include "support/places/LoopbackHttpServer.h"

// A strict stand-in of the chat-completions service as the utility lookup speaks it. It checks the
// method, path, headers and the exact shape of the body; a request that breaks a rule is answered 400
// and listed in violations(). Answers are scripted by the location text of the prompt.
class ChatStandIn : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* key = "chat-test-key";

    explicit ChatStandIn(QObject* parent = nullptr);

    bool start() { return m_server.start(); }
    QString baseUrl() const { return m_server.baseUrl(); }

    // The model's message content for a location text ("62704, Springfield, IL").
    void setContent(const QString& location, const QString& content);
    // A whole scripted answer (status, raw body, delay) for a location text.
    void scriptAnswer(const QString& location, LoopbackHttpServer::Answer answer);
    // Wraps a content text in a chat-completions answer body.
    static QByteArray answerBody(const QString& content);

    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }
    // The location texts asked for, in order.
    const QStringList& askedLocations() const { return m_locations; }
    const QStringList& violations() const { return m_violations; }
    LoopbackHttpServer& server() { return m_server; }

private:
    LoopbackHttpServer::Answer handle(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer refuse(const QString& why);

    LoopbackHttpServer m_server;
    QHash<QString, QString> m_contents;
    QHash<QString, LoopbackHttpServer::Answer> m_scripted;
    QStringList m_locations;
    QStringList m_violations;
};
