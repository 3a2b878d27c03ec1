#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "support/places/PlacesStandIn.h"
#include "ui/projectform/AddressSearchField.h"

class TestAddressSearchField : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    std::unique_ptr<PlacesStandIn> m_server;
    std::unique_ptr<PlacesClient> m_places;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window, so it is valid only from init() until cleanup() drops the window.
    AddressSearchField* m_field = nullptr;

    // The spy waits for a signal sent after the last key, so this works only with text that makes
    // the list appear. Text too short for a search would run into the 3 second limit and fail.
    void type(const QString& text)
    {
        QSignalSpy shown(m_field, &AddressSearchField::suggestionsShown);
        QTest::keyClicks(m_field->lineEdit(), text);
        QVERIFY(shown.wait(3000));
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<PlacesStandIn>();
        QVERIFY(m_server->start());
        // The client and the field each get a plain pointer to what they use, which is why
        // cleanup() drops the window first, then the client, then the server.
        m_places = std::make_unique<PlacesClient>(
            &m_network, OutsideServiceEndpoint{QUrl(m_server->baseUrl()), PlacesStandIn::key, 0});
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 400);
        m_field
            = new AddressSearchField(m_places.get(), AddressSearchField::Options{20, 2, 200}, m_window.get());
        m_field->setGeometry(10, 10, 400, 40);
        m_window->show();
    }

    void cleanup()
    {
        // Checked for each case, so a test whose own checks pass still fails if the server
        // recorded a bad request.
        QCOMPARE(m_server->violations(), QStringList());
        m_window.reset();
        m_places.reset();
        m_server.reset();
    }

    void typingListsSuggestionsAndAPickIsConfirmed()
    {
        m_server->setSuggestions(
            {{QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"), QStringLiteral("a")},
                {QStringLiteral("12 Oak Avenue, Peoria, IL, USA"), QStringLiteral("b")}});
        type(QStringLiteral("12 Oak"));
        // Typing quickly asks once, for the whole text.
        QCOMPARE(m_server->autocompleteRequests().size(), 1);
        QCOMPARE(m_field->shownSuggestions(),
            (QStringList{QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"),
                QStringLiteral("12 Oak Avenue, Peoria, IL, USA")}));
        QSignalSpy picked(m_field, &AddressSearchField::placeSelected);
        QSignalSpy confirmed(m_field, &AddressSearchField::placeConfirmed);
        // Index 1 is the second row, so the confirmed place must carry the id "b".
        m_field->pick(1);
        QVERIFY(!m_field->isListOpen());
        // The pick is reported at once, without waiting for the service. The confirmation has its
        // own signal, so this count stays at one afterwards.
        QCOMPARE(picked.size(), 1);
        // Once the service has confirmed the coordinates the pick is reported again.
        QVERIFY(confirmed.wait(3000));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(confirmed.at(0).at(0).value<PlaceSuggestion>().placeId,
            std::optional<QString>(QStringLiteral("b")));
    }

    // By keyboard: Down from the field reaches the first row, Up the last, and Enter picks it.
    void keyboardPicksTheRowInView_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("picked");
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << "1 A St, Town, IL";
        QTest::newRow("up") << QList<int>{Qt::Key_Up} << "3 C St, Town, IL";
        // Four steps down over three rows go 1, 2, 3 and round to 1 again.
        QTest::newRow("down past the last")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << "1 A St, Town, IL";
    }
    void keyboardPicksTheRowInView()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, picked);
        m_server->setSuggestions(
            {{QStringLiteral("1 A St, Town, IL"), QString()}, {QStringLiteral("2 B St, Town, IL"), QString()},
                {QStringLiteral("3 C St, Town, IL"), QString()}});
        type(QStringLiteral("St"));
        QSignalSpy reported(m_field, &AddressSearchField::placeSelected);
        // The keys go to the text field and not to the list, so the field has to move the marked
        // row itself.
        for (int key : std::as_const(keys))
            QTest::keyClick(m_field->lineEdit(), Qt::Key(key));
        QTest::keyClick(m_field->lineEdit(), Qt::Key_Return);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().value<PlaceSuggestion>().description, picked);
    }

    void pickWithoutCoordinatesIsReportedOnce()
    {
        m_server->setSuggestions({{QStringLiteral("Springfield, IL, USA"), QStringLiteral("c")}});
        m_server->setHasLocation(false);
        type(QStringLiteral("Spr"));
        QSignalSpy picked(m_field, &AddressSearchField::placeSelected);
        QSignalSpy confirmed(m_field, &AddressSearchField::placeConfirmed);
        m_field->pick(0);
        // The first request is for the suggestions, the second follows the pick. The short wait
        // after it lets the answer be handled, so a wrong confirmation would be seen.
        QTRY_COMPARE(m_server->requests().size(), 2);
        QTest::qWait(50);
        QCOMPARE(picked.size(), 1);
        QVERIFY(confirmed.isEmpty());
    }

    void noSuggestionsShowsNoPredictions()
    {
        type(QStringLiteral("zzzz"));
        // The notice takes up a row like a suggestion and the list counts as shown, yet picking
        // that row must report nothing.
        QCOMPARE(m_field->shownSuggestions(), QStringList{QStringLiteral("No predictions...")});
        QSignalSpy picked(m_field, &AddressSearchField::placeSelected);
        m_field->pick(0);
        QVERIFY(picked.isEmpty());
    }

    void shortTextClosesTheListAndAsksNothing()
    {
        m_server->setSuggestions({{QStringLiteral("1 A St, Town, IL"), QStringLiteral("d")}});
        type(QStringLiteral("1 A"));
        QVERIFY(m_field->isListOpen());
        // The first key leaves two characters, which may already have started a new search; the
        // second leaves one, which must close the list and drop that search. The count therefore
        // stays at the one request for "1 A".
        QTest::keyClick(m_field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(m_field->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!m_field->isListOpen());
        QTest::qWait(60);
        QCOMPARE(m_server->autocompleteRequests().size(), 1);
    }

    // A pick or the clear button replaces what was typed: suggestions asked for the typed text, or
    // about to be, must not open over the new text.
    void replacedTextOpensNoStaleList_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("pick") << true;
        QTest::newRow("clear") << false;
    }

    void replacedTextOpensNoStaleList()
    {
        QFETCH(bool, pick);
        m_server->setSuggestions({{QStringLiteral("12 Oak Street, Springfield, IL 62704, USA"), QString()}});
        // As the form does: the controller's text is written back into the field.
        connect(m_field, &AddressSearchField::placeSelected, m_field,
            [this](const PlaceSuggestion& s) { m_field->setText(s.description); });
        connect(m_field, &AddressSearchField::clearRequested, m_field, [this] { m_field->setText({}); });
        type(QStringLiteral("12 Oak"));
        // Typed without waiting, so the list for "12 Oak" is still open while a search for the
        // longer text is about to be sent. The pick or the clear must cancel it, which is why only
        // one request is counted.
        QTest::keyClicks(m_field->lineEdit(), QStringLiteral(" S"));
        if (pick)
            m_field->pick(0);
        else
            m_field->clearButton()->click();
        QVERIFY(!m_field->isListOpen());
        // Long enough for a late list to open, so the second check covers what the first cannot
        // see.
        QTest::qWait(150);
        QVERIFY(!m_field->isListOpen());
        QCOMPARE(m_server->autocompleteRequests().size(), 1);
    }

    void programmaticTextAsksNothing()
    {
        m_field->setText(QStringLiteral("12 Oak Street"));
        QTest::qWait(60);
        // Looks at requests of every kind, not only those for suggestions: text set by code must
        // stay off the network altogether.
        QVERIFY(m_server->requests().isEmpty());
    }
};

QTEST_MAIN(TestAddressSearchField)
#include "tst_addresssearchfield.moc"
