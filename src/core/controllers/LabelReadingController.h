#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/services/PartNumberResult.h"

class ImageAnalysisService;

// One label photo of an editor read for its part number: whether the reading runs, what it gave, and
// that an answer counts only for the photo it was asked about in an editor still open. The editor keeps
// the photo and the number in its form; every change of the photo comes here first (read() or clear()).
//   auto reader = new LabelReadingController(analysis, &ImageAnalysisService::analyzePoleImage, this);
//   connect(reader, &LabelReadingController::partNumberRead, this, &Editor::applyPartNumber);
//   auto task = reader->read(path);
class LabelReadingController : public QObject
{
    Q_OBJECT

public:
    // notSetUp: a photo was given while no label-reading service is set up; it is only kept.
    // foundNothing: the service answered without a part number; failed: the photo or the call failed.
    enum class State { idle, reading, read, foundNothing, failed, notSetUp };
    Q_ENUM(State)

    // The service's call this editor's labels are read with (one attempt, or several).
    using Reading = QCoro::Task<PartNumberResult> (ImageAnalysisService::*)(QString);

    LabelReadingController(
        std::shared_ptr<ImageAnalysisService> analysis, Reading reading, QObject* parent = nullptr);

    State state() const { return m_state; }
    bool isReading() const { return m_state == State::reading; }
    // Whether a label-reading service is set up; without one a label photo is only kept.
    bool isSetUp() const;

    // A new photo, or the same one again (a retry): read at once when a service is set up. An answer for
    // an earlier photo is dropped.
    QCoro::Task<> read(QString photo);
    // The photo was taken out: a reading still running for it is dropped. Says changed().
    void clear();
    // The auditor typed the number: what the last reading said goes; a reading still running goes on.
    // Says changed(), for the number the editor has just taken.
    void typed();
    // The editor closed: nothing more is applied or said.
    void close();

Q_SIGNALS:
    void changed();
    // A reading ended for the photo the editor still holds: the number found, or none. Said before the
    // changed() of the same step, so the editor renders once with both.
    void partNumberRead(const QString& photo, const std::optional<QString>& number);

private:
    void setState(State state);

    std::shared_ptr<ImageAnalysisService> m_analysis;
    Reading m_reading;
    State m_state = State::idle;
    // Bumped by every new, retried or removed photo: an answer for an earlier one is dropped.
    int m_generation = 0;
    bool m_closed = false;
};
