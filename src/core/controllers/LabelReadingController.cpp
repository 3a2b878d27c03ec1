#include "core/controllers/LabelReadingController.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/services/ImageAnalysisService.h"

Q_LOGGING_CATEGORY(lcLabelReading, "vorda.labelreading")

LabelReadingController::LabelReadingController(
    std::shared_ptr<ImageAnalysisService> analysis, Reading reading, QObject* parent)
    : QObject(parent)
    , m_analysis(std::move(analysis))
    , m_reading(reading)
{ }

bool LabelReadingController::isSetUp() const
{
    return m_analysis && m_analysis->isConfigured();
}

void LabelReadingController::setState(State state)
{
    m_state = state;
    Q_EMIT changed();
}

QCoro::Task<> LabelReadingController::read(QString photo)
{
    const int generation = ++m_generation;
    if (!isSetUp()) {
        // Asking a service nobody set up would only end in "try a different photo".
        setState(State::notSetUp);
        co_return;
    }
    setState(State::reading);
    QPointer<LabelReadingController> self(this);
    // Held here: the reading may outlive the editor that asked for it.
    std::shared_ptr<ImageAnalysisService> analysis = m_analysis;
    PartNumberResult result;
    try {
        auto reading = (analysis.get()->*m_reading)(photo);
        result = co_await reading;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcLabelReading) << "[LabelReading] Label analysis failed:" << error.what();
        }
        result = Error::fromException(error);
    }
    // A closed editor, or a card that has since taken another photo (or none), keeps what it has.
    if (!self || m_closed || generation != m_generation) {
        co_return;
    }
    const bool found = result.ok() && result->hasData();
    if (!found) {
        qCInfo(lcLabelReading) << "[LabelReading] No part number on the label photo:"
                               << (result.ok() ? result->note.value_or(QString()) : result.error().message);
    }
    // Nothing found is no failure: the auditor is asked for another photo, not told that one failed.
    m_state = found ? State::read : (result.ok() ? State::foundNothing : State::failed);
    Q_EMIT partNumberRead(photo, found ? std::optional<QString>(result->displayText()) : std::nullopt);
    Q_EMIT changed();
}

void LabelReadingController::clear()
{
    ++m_generation;
    setState(State::idle);
}

void LabelReadingController::typed()
{
    setState(m_state == State::reading ? State::reading : State::idle);
}

void LabelReadingController::close()
{
    m_closed = true;
}
