/*
 * Parks each reading on the released signal until its own reference comes by. The retry and
 * fixture calls go through the pole reading, so they share its record and its answers.
 */
#include "support/services/GatedImageAnalysis.h"

#include <QCoroSignal>

QCoro::Task<PartNumberResult> GatedImageAnalysis::analyzePoleImage(QString reference)
{
    asked.append(reference);
    for (;;) {
        // A release with nobody waiting is lost, so it has to follow the call.
        auto waiting = qCoro(this, &GatedImageAnalysis::released);
        const QString path = co_await waiting;
        if (path == reference) {
            // Looked up at release, so an answer may be set after the call.
            co_return answers.value(reference, PartNumbers{});
        }
    }
}

QCoro::Task<PartNumberResult> GatedImageAnalysis::analyzeWithRetries(QString reference)
{
    auto reading = analyzePoleImage(reference);
    co_return co_await reading;
}

QCoro::Task<PartNumberResult> GatedImageAnalysis::analyzeFixtureImage(QString reference)
{
    auto reading = analyzePoleImage(reference);
    co_return co_await reading;
}
