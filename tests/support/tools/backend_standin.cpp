// Runs the backend stand-in on its own, for starting the application against it by hand and for the
// conformance test of the official client.
//
//   backend_standin [--port N] [--anon-key KEY] [--token-lifetime SECONDS] [--refresh-reuse-interval SECONDS]
//                   [--portal-port N] [--data FILE]
//                   [--company SCHEMA:CODE[:NAME]] [--user EMAIL:PASSWORD[:admin|member[:FULL NAME]]]
//
// Users are added to the last company given. The first line printed is the address it listens on; with
// --portal-port, the second is the address of the web portal's login, which signs in these users.
// With --data, tables, users, sessions, the signing secret and stored photos are kept in FILE: stopped
// and started again on it, the stand-in answers as before (companies and users already there are kept).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "support/BackendStandIn.h"
#include "support/PortalStandIn.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the backend on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
        QStringLiteral("port"), QStringLiteral("54321"));
    const QCommandLineOption keyOption(QStringLiteral("anon-key"),
        QStringLiteral("Public key the clients must send."), QStringLiteral("key"),
        QStringLiteral("local-stand-in-anon-key"));
    const QCommandLineOption companyOption(QStringLiteral("company"),
        QStringLiteral("Add a company: SCHEMA:ACCESSCODE[:NAME]."), QStringLiteral("company"));
    const QCommandLineOption userOption(QStringLiteral("user"),
        QStringLiteral("Add a user to the last company: EMAIL:PASSWORD[:admin|member[:FULL NAME]]."),
        QStringLiteral("user"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
        QStringLiteral("Access token lifetime in seconds."), QStringLiteral("seconds"),
        QStringLiteral("3600"));
    const QCommandLineOption reuseOption(QStringLiteral("refresh-reuse-interval"),
        QStringLiteral("How long a spent refresh token still refreshes, in seconds."),
        QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption portalOption(QStringLiteral("portal-port"),
        QStringLiteral("Also serve the web portal's login on this port (0 picks a free one)."),
        QStringLiteral("port"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
        QStringLiteral("Keep everything in this file across restarts."), QStringLiteral("file"));
    parser.addOptions({portOption, keyOption, companyOption, userOption, lifetimeOption, reuseOption,
        portalOption, dataOption});
    parser.process(app);

    BackendStandIn::Options options;
    options.port = static_cast<quint16>(parser.value(portOption).toUInt());
    options.anonKey = parser.value(keyOption);
    options.accessTokenLifetimeSeconds = parser.value(lifetimeOption).toInt();
    options.refreshTokenReuseIntervalSeconds = parser.value(reuseOption).toInt();
    options.dataFile = parser.value(dataOption);
    BackendStandIn standIn(options);
    PortalStandIn portal(&standIn);

    // Companies and users keep the order of the command line.
    QString companyId;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString value = arguments.at(i + 1);
        if (argument == QLatin1String("--company")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            const QString schema = parts.value(0);
            companyId = standIn.addCompany(
                schema, parts.value(1, schema.toUpper()), parts.value(2, QStringLiteral("Company")));
        } else if (argument == QLatin1String("--user")) {
            // A full name may hold a colon; only the first three separate fields.
            const QStringList parts = value.split(QLatin1Char(':'));
            const QString email = parts.value(0);
            standIn.addUser(email, parts.value(1), companyId, parts.value(2) == QLatin1String("admin"));
            const QString fullName = parts.mid(3).join(QLatin1Char(':'));
            if (!fullName.isEmpty())
                portal.setFullName(email, fullName);
        }
    }

    QTextStream out(stdout);
    if (!standIn.start()) {
        QTextStream(stderr) << "backend_standin: cannot listen on 127.0.0.1:" << options.port << Qt::endl;
        return 1;
    }
    out << standIn.url().toString() << Qt::endl;
    if (parser.isSet(portalOption)) {
        const auto portalPort = static_cast<quint16>(parser.value(portalOption).toUInt());
        if (!portal.start(portalPort)) {
            QTextStream(stderr) << "backend_standin: cannot listen on 127.0.0.1:" << portalPort << Qt::endl;
            return 1;
        }
        out << portal.url().toString() << Qt::endl;
    }
    return app.exec();
}
