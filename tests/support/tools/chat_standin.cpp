// Runs the chat-completions stand-in on its own, so that the application reads label photos against it
// when started by hand.
//
//   chat_standin [--answer TEXT] [--delay MS]
//
// Every label photo is answered with TEXT as the model's message (by default a part number, a serial
// number and a manufacturer), after MS milliseconds. The first line printed is the address to give the
// application as its chat address, the second the key it must send.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "support/chat/ChatStandIn.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the chat-completions service on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption answerOption(QStringLiteral("answer"),
        QStringLiteral("The model's message for every photo."), QStringLiteral("text"),
        QStringLiteral(
            R"({"partNumber": "LX-400-4K", "serialNumber": "SN-20931", "manufacturer": "Acme Lighting"})"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
        QStringLiteral("Milliseconds before each answer."), QStringLiteral("ms"), QStringLiteral("800"));
    parser.addOptions({answerOption, delayOption});
    parser.process(app);

    ChatStandIn standIn;
    LoopbackHttpServer::Answer answer{200, ChatStandIn::answerBody(parser.value(answerOption))};
    answer.delayMs = parser.value(delayOption).toInt();
    standIn.setVisionDefault(answer);
    if (!standIn.start()) {
        QTextStream(stderr) << "could not listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream out(stdout);
    out << standIn.baseUrl() << '\n' << ChatStandIn::key << '\n';
    out.flush();
    return app.exec();
}
