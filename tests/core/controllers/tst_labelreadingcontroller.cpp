/*
 * Drives a LabelReadingController through readings whose answers the tests hold back and let go by
 * hand, and checks its state, its signals and what the service was asked. In the gated tests
 * read() starts a task, the state is checked while the answer is held, release() lets the answer
 * for that path go, and QCoro::waitFor() runs the event loop until the task ends. The release has
 * to come before the wait, or the wait would have nothing to end it. The tests with a throwing,
 * absent or unconfigured service build their own controller instead of using the shared m_reader.
 */
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "core/controllers/LabelReadingController.h"
#include "core/services/ImageAnalysisService.h"
#include "support/services/GatedImageAnalysis.h"

using State = LabelReadingController::State;

namespace {

// Makes a successful answer: the PartNumbers converts to the result type on return.
PartNumberResult partNumber(const QString& text)
{
    PartNumbers r;
    r.partNumber = text;
    return r;
}

// A service whose call throws instead of answering with a failure.
class ThrowingImageAnalysis : public ImageAnalysisService
{
public:
    QCoro::Task<PartNumberResult> analyzeWithRetries(QString) override
    {
        throw std::runtime_error("socket closed");
        // Never reached, but it makes the function a coroutine. The exception is therefore kept in
        // the task and rethrown where the task is awaited; without this line it would leave the
        // call itself, before there was a task.
        co_return PartNumberResult{};
    }
    QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) override
    {
        // Not a coroutine: it hands on the inner task, so the exception still arrives when that
        // task is awaited.
        return analyzeWithRetries(std::move(reference));
    }
    QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) override
    {
        return analyzeWithRetries(std::move(reference));
    }
};

} // namespace

// One label photo read for its part number, shared by both editors: the states a reading goes through,
// and which answers count (only the latest photo's, in an editor still open).
class TestLabelReadingController : public QObject
{
    Q_OBJECT

    std::shared_ptr<GatedImageAnalysis> m_gated;
    // Held by pointer so that a test can destroy the controller in the middle of a reading.
    std::unique_ptr<LabelReadingController> m_reader;

private Q_SLOTS:
    // Runs before each data row too, so no answer, asked path or state carries over from one row
    // to the next.
    void init()
    {
        m_gated = std::make_shared<GatedImageAnalysis>();
        m_gated->answers.insert(QStringLiteral("/p/1.jpg"), partNumber(QStringLiteral("ONE")));
        m_gated->answers.insert(QStringLiteral("/p/2.jpg"), partNumber(QStringLiteral("TWO")));
        m_reader = std::make_unique<LabelReadingController>(m_gated, &ImageAnalysisService::analyzePoleImage);
    }

    // What the service answers decides the state and the number the editor is handed.
    void anAnswerEndsTheReading_data()
    {
        QTest::addColumn<PartNumberResult>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<std::optional<QString>>("number");
        // The text gains its prefix on the way to the signal: the service answers "A-1" and the
        // editor is handed "P/N: A-1".
        QTest::newRow("part number") << partNumber(QStringLiteral("A-1")) << State::read
                                     << std::optional<QString>(QStringLiteral("P/N: A-1"));
        QTest::newRow("nothing on the label")
            << PartNumberResult(PartNumbers::none(QStringLiteral("no text"))) << State::foundNothing
            << std::optional<QString>();
        QTest::newRow("service error") << PartNumberResult(Error{{}, QStringLiteral("HTTP 500"), {}})
                                       << State::failed << std::optional<QString>();
    }
    void anAnswerEndsTheReading()
    {
        QFETCH(PartNumberResult, answer);
        QFETCH(State, state);
        QFETCH(std::optional<QString>, number);
        // Takes the place of the "ONE" answer that init() registered for this path.
        m_gated->answers.insert(QStringLiteral("/p/1.jpg"), answer);
        QCOMPARE(m_reader->state(), State::idle);
        QSignalSpy read(m_reader.get(), &LabelReadingController::partNumberRead);
        auto task = m_reader->read(QStringLiteral("/p/1.jpg"));
        // A QCoro task runs at once up to its first suspension, so the state has already changed
        // here, before any event loop has run.
        QCOMPARE(m_reader->state(), State::reading);
        QVERIFY(m_reader->isReading());
        m_gated->release(QStringLiteral("/p/1.jpg"));
        QCoro::waitFor(task);
        QCOMPARE(m_reader->state(), state);
        // The signal comes once for a failure or an empty label as well, then with an empty
        // optional, so the editor always learns that the reading ended.
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().at(0).toString(), QStringLiteral("/p/1.jpg"));
        QCOMPARE(read.first().at(1).value<std::optional<QString>>(), number);
        QCOMPARE(m_gated->asked, QStringList{QStringLiteral("/p/1.jpg")});

        // A number typed afterwards is what the auditor means: what the reading said goes.
        m_reader->typed();
        QCOMPARE(m_reader->state(), State::idle);
    }

    void aCallThatThrowsIsAFailure()
    {
        // The pointer names the base class method, but it is virtual, so the call reaches the
        // throwing override.
        LabelReadingController reader(
            std::make_shared<ThrowingImageAnalysis>(), &ImageAnalysisService::analyzeWithRetries);
        QSignalSpy read(&reader, &LabelReadingController::partNumberRead);
        // Also an expectation: Qt Test fails the test if this exact warning is not logged.
        QTest::ignoreMessage(QtWarningMsg, "[LabelReading] Label analysis failed: socket closed");
        QCoro::waitFor(reader.read(QStringLiteral("/p/1.jpg")));
        QCOMPARE(reader.state(), State::failed);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().at(1).value<std::optional<QString>>(), std::nullopt);
    }

    // Without a service the photo is only kept: nothing is asked and no number is handed over.
    void withoutAServiceNothingIsAsked_data()
    {
        QTest::addColumn<bool>("unconfigured");
        QTest::newRow("no service") << false;
        QTest::newRow("service not set up") << true;
    }
    void withoutAServiceNothingIsAsked()
    {
        QFETCH(bool, unconfigured);
        // Stays null in the "no service" row; the other row passes a service object that is not
        // set up.
        std::shared_ptr<ImageAnalysisService> analysis;
        if (unconfigured)
            analysis = std::make_shared<UnconfiguredImageAnalysis>();
        LabelReadingController reader(analysis, &ImageAnalysisService::analyzeWithRetries);
        QVERIFY(!reader.isSetUp());
        QSignalSpy read(&reader, &LabelReadingController::partNumberRead);
        QSignalSpy changed(&reader, &LabelReadingController::changed);
        QCoro::waitFor(reader.read(QStringLiteral("/p/1.jpg")));
        QCOMPARE(reader.state(), State::notSetUp);
        QCOMPARE(read.size(), 0);
        // The whole call announces a single change, the one to notSetUp.
        QCOMPARE(changed.size(), 1);
    }

    // A second photo while the first is read: the first answer is dropped, whenever it comes.
    void aSecondPhotoWhileOneIsRead_data()
    {
        QTest::addColumn<bool>("firstAnswersFirst");
        QTest::newRow("first answers first") << true;
        QTest::newRow("second answers first") << false;
    }
    void aSecondPhotoWhileOneIsRead()
    {
        QFETCH(bool, firstAnswersFirst);
        QSignalSpy read(m_reader.get(), &LabelReadingController::partNumberRead);
        auto first = m_reader->read(QStringLiteral("/p/1.jpg"));
        auto second = m_reader->read(QStringLiteral("/p/2.jpg"));
        if (firstAnswersFirst) {
            m_gated->release(QStringLiteral("/p/1.jpg"));
            QCoro::waitFor(first);
            // The first task has ended, yet the state still belongs to the second photo, whose
            // answer is held.
            QCOMPARE(m_reader->state(), State::reading);
            QCOMPARE(read.size(), 0);
            m_gated->release(QStringLiteral("/p/2.jpg"));
            QCoro::waitFor(second);
        } else {
            m_gated->release(QStringLiteral("/p/2.jpg"));
            QCoro::waitFor(second);
            // The overtaken answer comes last here and must neither replace the state nor emit
            // again: one signal remains, for /p/2.jpg with "P/N: TWO".
            m_gated->release(QStringLiteral("/p/1.jpg"));
            QCoro::waitFor(first);
        }
        QCOMPARE(m_reader->state(), State::read);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().at(0).toString(), QStringLiteral("/p/2.jpg"));
        QCOMPARE(read.first().at(1).value<std::optional<QString>>(), QStringLiteral("P/N: TWO"));
    }

    // Typing while the reading runs does not stop it: its answer still comes.
    void typingWhileReadingKeepsTheReading()
    {
        auto task = m_reader->read(QStringLiteral("/p/1.jpg"));
        m_reader->typed();
        // Only a finished reading goes back to idle on typed(), as anAnswerEndsTheReading()
        // checks.
        QCOMPARE(m_reader->state(), State::reading);
        m_gated->release(QStringLiteral("/p/1.jpg"));
        QCoro::waitFor(task);
        QCOMPARE(m_reader->state(), State::read);
    }

    // The photo taken out, the editor closed or gone while the reading runs: its answer is dropped.
    void aLateAnswerIsDropped_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("photo removed") << QStringLiteral("clear");
        QTest::newRow("editor closed") << QStringLiteral("close");
        QTest::newRow("editor destroyed") << QStringLiteral("destroy");
    }
    void aLateAnswerIsDropped()
    {
        QFETCH(QString, then);
        auto task = m_reader->read(QStringLiteral("/p/1.jpg"));
        if (then == u"clear") {
            m_reader->clear();
            QCOMPARE(m_reader->state(), State::idle);
        } else if (then == u"close") {
            m_reader->close();
        } else {
            // The reading is still suspended at this point; the local task outlives the controller
            // it was started from.
            m_reader.reset();
        }
        // Created only after the step above, so a change announced by clear() or close() itself is
        // not counted. They are optional because a spy needs a living object, which the "destroy"
        // row no longer has.
        std::optional<QSignalSpy> read;
        std::optional<QSignalSpy> changed;
        if (m_reader) {
            read.emplace(m_reader.get(), &LabelReadingController::partNumberRead);
            changed.emplace(m_reader.get(), &LabelReadingController::changed);
        }
        m_gated->release(QStringLiteral("/p/1.jpg"));
        QCoro::waitFor(task);
        if (!m_reader)
            return; // nothing to touch, and nothing crashed
        QCOMPARE(read->size(), 0);
        QCOMPARE(changed->size(), 0);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it for the
// meta-object code to be built.
QTEST_MAIN(TestLabelReadingController)
#include "tst_labelreadingcontroller.moc"
