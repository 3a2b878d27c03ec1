#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include "cloud/lookup/PlacesClient.h"
#include "cloud/lookup/UtilityLookup.h"
#include "core/controllers/ProjectFormController.h"
#include "support/chat/ChatStandIn.h"
#include "support/places/PlacesStandIn.h"

using FormField = ProjectFormController::Field;

namespace {

// Without a short text the long one is used for both, so a locality reads "Springfield" either
// way, while a state can carry "Illinois" and "IL" side by side.
QJsonObject component(const char* type, const QString& longText, const QString& shortText = {})
{
    return QJsonObject{{QStringLiteral("types"), QJsonArray{QString::fromLatin1(type)}},
        {QStringLiteral("longText"), longText},
        {QStringLiteral("shortText"), shortText.isEmpty() ? longText : shortText}};
}

// The state is the one component whose long and short texts differ, so a test that expects "IL"
// also proves that the short text is the one used.
QJsonObject springfieldDetails()
{
    return QJsonObject{
        {QStringLiteral("addressComponents"),
            QJsonArray{component("locality", QStringLiteral("Springfield")),
                component("administrative_area_level_1", QStringLiteral("Illinois"), QStringLiteral("IL")),
                component("postal_code", QStringLiteral("62701"))}},
        {QStringLiteral("formattedAddress"), QStringLiteral("Springfield, IL 62701, USA")}};
}

// A null id becomes an empty optional, not an empty string; a pick made that way is settled from
// its text alone.
PlaceSuggestion suggestion(const char* text, const char* id = nullptr)
{
    return PlaceSuggestion{
        QString::fromUtf8(text), id ? std::optional<QString>(QString::fromUtf8(id)) : std::nullopt};
}

} // namespace

// Qt Test runs the private slots as test functions, takes the rows for a function from the slot of
// the same name ending in _data, and calls init() and cleanup() around each row.
class TestProjectFormLookups : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    // Members are destroyed in reverse order of declaration, so the clients go before the servers
    // they talk to, and the network manager they were given as a raw pointer goes last.
    std::unique_ptr<PlacesStandIn> m_placesServer;
    std::unique_ptr<ChatStandIn> m_chatServer;
    std::unique_ptr<PlacesClient> m_places;
    std::unique_ptr<UtilityLookup> m_utilities;

    // The form gets raw pointers to the two clients, so it has to be gone before cleanup() resets
    // them; a local variable in the test ensures that. Forms made within one test share the same
    // clients.
    std::unique_ptr<ProjectFormController> newForm()
    {
        return std::make_unique<ProjectFormController>(m_places.get(), m_utilities.get());
    }

    // The spy exists only from this call on, so the lookup must still be running here. A signal
    // sent earlier would be missed and the wait would end with false after three seconds.
    static bool waitUtilities(ProjectFormController& form)
    {
        QSignalSpy spy(&form, &ProjectFormController::utilityLookupFinished);
        return spy.wait(3000);
    }

    // For a lookup that may end at once (served from the cache).
    static bool editAndWaitUtilities(ProjectFormController& form, FormField field, const QString& text)
    {
        // The spy is set up before the edit so that a signal sent from inside userEdited() is
        // counted too; only when there was none does the event loop have to run.
        QSignalSpy spy(&form, &ProjectFormController::utilityLookupFinished);
        form.userEdited(field, text);
        return !spy.isEmpty() || spy.wait(3000);
    }

private Q_SLOTS:
    // New servers and clients for each row mean that request lists start empty and no scripted
    // answer carries over from another test.
    void init()
    {
        m_placesServer = std::make_unique<PlacesStandIn>();
        m_chatServer = std::make_unique<ChatStandIn>();
        // The servers have to be started before the clients are built, because the clients take
        // their base URLs. A failed start ends init() here and Qt Test does not run the test
        // function.
        QVERIFY(m_placesServer->start());
        QVERIFY(m_chatServer->start());
        m_places = std::make_unique<PlacesClient>(
            &m_network, OutsideServiceEndpoint{QUrl(m_placesServer->baseUrl()), PlacesStandIn::key, 0});
        m_utilities = std::make_unique<UtilityLookup>(
            &m_network, OutsideServiceEndpoint{QUrl(m_chatServer->baseUrl()), ChatStandIn::key, 2000});
    }

    void cleanup()
    {
        QCOMPARE(m_placesServer->violations(), QStringList());
        QCOMPARE(m_chatServer->violations(), QStringList());
        m_utilities.reset();
        m_places.reset();
        m_chatServer.reset();
        m_placesServer.reset();
    }

    void pickFillsFieldsFromTheSuggestion_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("zip");
        QTest::newRow("street address") << "12 Oak Street, Springfield, IL 62704, USA"
                                        << "12 Oak Street"
                                        << "Springfield"
                                        << "IL"
                                        << "62704";
        // The parts are read by position: the first gives the name and the second the city, so the
        // city becomes "IL". The third, "USA", gives neither state nor postal code, and both old
        // values stay.
        QTest::newRow("city suggestion") << "Springfield, IL, USA"
                                         << "Springfield"
                                         << "IL"
                                         << "old state"
                                         << "old zip";
        // "il" is not taken as a state, yet the postal code next to it still is, so the two are
        // judged separately.
        QTest::newRow("lower-case state") << "1 Main St, Peoria, il 61602"
                                          << "1 Main St"
                                          << "Peoria"
                                          << "old state"
                                          << "61602";
        QTest::newRow("zip with extension") << "1 Main St, Springfield, IL 62704-1234"
                                            << "1 Main St"
                                            << "Springfield"
                                            << "IL"
                                            << "62704-1234";
    }
    void pickFillsFieldsFromTheSuggestion()
    {
        QFETCH(QString, description);
        auto form = newForm();
        // The old values let a row tell a field that the pick left alone from one that it wrote.
        form->setText(FormField::City, QStringLiteral("old city"));
        form->setText(FormField::State, QStringLiteral("old state"));
        form->setText(FormField::PostalCode, QStringLiteral("old zip"));
        // Created after the setText() calls so that only the pick is counted: one signal for the
        // whole pick, however many fields it writes.
        QSignalSpy changed(form.get(), &ProjectFormController::changed);
        form->onPlaceSelected(PlaceSuggestion{description, std::nullopt});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(form->text(FormField::Address), description);
        QTEST(form->text(FormField::Name), "name");
        QTEST(form->text(FormField::City), "city");
        QTEST(form->text(FormField::State), "state");
        QTEST(form->text(FormField::PostalCode), "zip");
        // Without a place id nothing is asked of the service.
        QVERIFY(m_placesServer->requests().isEmpty());
    }

    // Covers who owns the name: typed text survives a pick, while an emptied name, by typing or by
    // clearName(), is open to the next pick again.
    void typedNameIsKeptUntilEmptied()
    {
        auto form = newForm();
        form->userEdited(FormField::Name, QStringLiteral("Warehouse 4"));
        form->onPlaceSelected(suggestion("12 Oak Street, Springfield, IL 62704"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("Warehouse 4"));
        form->userEdited(FormField::Name, QString());
        form->onPlaceSelected(suggestion("9 Elm Road, Peoria, IL 61602"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("9 Elm Road"));
        // A name written by a pick is replaced by the next pick.
        form->onPlaceSelected(suggestion("3 Ash Lane, Peoria, IL 61602"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("3 Ash Lane"));
        form->userEdited(FormField::Name, QStringLiteral("Typed"));
        form->clearName();
        form->onPlaceSelected(suggestion("5 Fir Court, Peoria, IL 61602"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("5 Fir Court"));
    }

    // Here the name is set by setText() and not typed; with setNameHasText(true) a pick leaves it
    // alone just like a typed one.
    void editedAuditKeepsItsName()
    {
        auto form = newForm();
        form->setText(FormField::Name, QStringLiteral("Stored name"));
        form->setNameHasText(true);
        form->onPlaceSelected(suggestion("12 Oak Street, Springfield, IL 62704"));
        QCOMPARE(form->text(FormField::Name), QStringLiteral("Stored name"));
    }

    void detailsCorrectTheFieldsAndStartTheLookup()
    {
        m_placesServer->setPlace(QStringLiteral("spr"), springfieldDetails());
        m_chatServer->setContent(QStringLiteral("62701, Springfield, IL"),
            QStringLiteral("[\"Ameren Illinois\", \"City Water, Light & Power\"]"));
        auto form = newForm();
        form->onPlaceSelected(suggestion("Springfield, IL, USA", "spr"));
        // No event loop has run since the pick, so this is still the value read by position from
        // the suggestion. The same field reads "Springfield" once the details are in.
        QCOMPARE(form->text(FormField::City), QStringLiteral("IL"));
        // This one wait spans both steps, the details request and the lookup that its answer
        // starts.
        QVERIFY(waitUtilities(*form));
        QCOMPARE(form->text(FormField::City), QStringLiteral("Springfield"));
        QCOMPARE(form->text(FormField::State), QStringLiteral("IL"));
        QCOMPARE(form->text(FormField::PostalCode), QStringLiteral("62701"));
        QCOMPARE(form->utilityOptions(),
            (QStringList{QStringLiteral("Ameren Illinois"), QStringLiteral("City Water, Light & Power")}));
        // The key joins the same three values with hyphens, unlike the comma-separated text sent
        // to the chat server.
        QCOMPARE(form->lastLocationKey(), std::optional<QString>(QStringLiteral("62701-Springfield-IL")));
        QCOMPARE(m_placesServer->detailsRequests().size(), 1);
    }

    void detailsThatStartNoLookup_data()
    {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        // The postal code moves from the suggestion's 62704 to 62702, so the formatted address is
        // used to correct fields, but a change from that source starts no lookup.
        QTest::newRow("formatted address only")
            << QJsonObject{{QStringLiteral("formattedAddress"), QStringLiteral("Springfield, IL 62702, USA")}}
            << "62702"
            << "Springfield";
        // The component replaces 62704 although it is shorter; with four characters it stays below
        // the five that a lookup needs. The city is not in the answer and keeps the suggestion's
        // value.
        QTest::newRow("four-character postal code") << QJsonObject{{QStringLiteral("addressComponents"),
            QJsonArray{component("postal_code", QStringLiteral("1234"))}}}
                                                    << "1234"
                                                    << "Springfield";
        QTest::newRow("nothing usable") << QJsonObject{} << "62704"
                                        << "Springfield";
    }
    void detailsThatStartNoLookup()
    {
        QFETCH(QJsonObject, details);
        m_placesServer->setPlace(QStringLiteral("p"), details);
        auto form = newForm();
        // No utility signal can be waited for here, so the end of the details request marks the
        // point at which the fields are final.
        QSignalSpy done(form.get(), &ProjectFormController::placeDetailsFinished);
        form->onPlaceSelected(suggestion("12 Oak Street, Springfield, IL 62704, USA", "p"));
        QVERIFY(done.wait(3000));
        QTEST(form->text(FormField::PostalCode), "zip");
        QTEST(form->text(FormField::City), "city");
        QVERIFY(!form->lastLocationKey());
        QVERIFY(m_chatServer->requests().isEmpty());
    }

    // Two error statuses and one success status with cut-off JSON: the last shows that an
    // unreadable body counts as a failure as well.
    void failedDetailsKeepTheSuggestionsValues_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("forbidden") << 403 << QByteArray("{\"error\":{}}");
        QTest::newRow("malformed") << 200 << QByteArray("{\"addressComponents\":");
    }
    void failedDetailsKeepTheSuggestionsValues()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_placesServer->scriptDetails(QStringLiteral("p"), {status, body});
        auto form = newForm();
        QSignalSpy done(form.get(), &ProjectFormController::placeDetailsFinished);
        form->onPlaceSelected(suggestion("12 Oak Street, Springfield, IL 62704, USA", "p"));
        // The signal is sent for failed requests too; without that this wait would time out.
        QVERIFY(done.wait(3000));
        QCOMPARE(form->text(FormField::City), QStringLiteral("Springfield"));
        QCOMPARE(form->text(FormField::PostalCode), QStringLiteral("62704"));
        QVERIFY(m_chatServer->requests().isEmpty());
    }

    void slowAnswerForAnEarlierPickIsDropped()
    {
        QJsonObject first = springfieldDetails();
        // The answer for the first pick is held back so that it comes in after the second one. If
        // it were applied, it would put Springfield and 62701 over Peoria and 61602.
        m_placesServer->scriptDetails(
            QStringLiteral("first"), {200, QJsonDocument(first).toJson(), 300, false, false});
        // These details name no state, so the "IL" in the location asked for below comes from the
        // text of the second suggestion.
        m_placesServer->setPlace(QStringLiteral("second"),
            QJsonObject{{QStringLiteral("addressComponents"),
                QJsonArray{component("locality", QStringLiteral("Peoria")),
                    component("postal_code", QStringLiteral("61602"))}}});
        m_chatServer->setContent(
            QStringLiteral("61602, Peoria, IL"), QStringLiteral("[\"Ameren Illinois\"]"));
        auto form = newForm();
        QSignalSpy done(form.get(), &ProjectFormController::placeDetailsFinished);
        form->onPlaceSelected(suggestion("Springfield, IL, USA", "first"));
        form->onPlaceSelected(suggestion("9 Elm Road, Peoria, IL 61602", "second"));
        // Both picks report an end, the dropped one included. Waiting for two signals makes sure
        // that the late answer has had its chance to overwrite the fields before they are checked.
        while (done.size() < 2)
            QVERIFY(done.wait(3000));
        QCOMPARE(form->text(FormField::City), QStringLiteral("Peoria"));
        QCOMPARE(form->text(FormField::PostalCode), QStringLiteral("61602"));
        // The exact list also shows that the dropped answer started no lookup of its own for
        // 62701.
        QCOMPARE(m_chatServer->askedLocations(), QStringList{QStringLiteral("61602, Peoria, IL")});
    }

    // The details, and the pick reported again once its coordinates are known, arrive while the
    // auditor may already be correcting a field: what was typed since the pick stays.
    void fieldTypedAfterThePickIsKept_data()
    {
        QTest::addColumn<FormField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reportedAgain");
        // Each typed value differs from what the suggestion and the details would write, so a
        // field that was overwritten cannot pass by chance.
        QTest::newRow("city") << FormField::City << "Chatham" << false;
        QTest::newRow("city, pick reported again") << FormField::City << "Chatham" << true;
        QTest::newRow("state, pick reported again") << FormField::State << "MO" << true;
        QTest::newRow("postal code") << FormField::PostalCode << "62629" << false;
        QTest::newRow("address, pick reported again") << FormField::Address << "12 Oak" << true;
        // The clear button empties the address the same way.
        QTest::newRow("address cleared, pick reported again") << FormField::Address << "" << true;
    }
    void fieldTypedAfterThePickIsKept()
    {
        QFETCH(FormField, field);
        QFETCH(QString, typed);
        QFETCH(bool, reportedAgain);
        m_placesServer->scriptDetails(
            QStringLiteral("p"), {200, QJsonDocument(springfieldDetails()).toJson(), 100, false, false});
        auto form = newForm();
        QSignalSpy done(form.get(), &ProjectFormController::placeDetailsFinished);
        // The same suggestion goes into both the pick and the later confirmation, which is how the
        // form can take the second report as the pick it already has.
        const PlaceSuggestion picked = suggestion("Springfield, IL, USA", "p");
        form->onPlaceSelected(picked);
        if (field == FormField::Address && typed.isEmpty())
            form->clearAddress();
        else
            form->userEdited(field, typed);
        // Unlike a second onPlaceSelected(), a confirmation keeps what was typed since the pick.
        // It asks for the details again, hence the two signals awaited below.
        if (reportedAgain)
            form->onPlaceConfirmed(picked);
        while (done.size() < (reportedAgain ? 2 : 1))
            QVERIFY(done.wait(3000));
        QCOMPARE(form->text(field), typed);
        // The address is expected to stay the suggestion's text: the details' formatted address,
        // "Springfield, IL 62701, USA", does not replace it.
        const QList<QPair<FormField, QString>> corrected{{FormField::City, QStringLiteral("Springfield")},
            {FormField::State, QStringLiteral("IL")}, {FormField::PostalCode, QStringLiteral("62701")},
            {FormField::Address, QStringLiteral("Springfield, IL, USA")}};
        // Typing in one field protects that field only; the others still have to receive their
        // corrected values.
        for (const auto& [other, value] : corrected) {
            if (other != field)
                QCOMPARE(form->text(other), value);
        }
        // The details may have started a utility lookup. Letting it end keeps a request from being
        // open when the form and the servers are torn down.
        QTRY_VERIFY(!form->isLookingUpUtilities());
    }

    // Picking the same suggestion again is a new pick: it writes the address over the search text.
    void samePickAgainWritesTheAddress()
    {
        auto form = newForm();
        const PlaceSuggestion picked = suggestion("12 Oak Street, Springfield, IL 62704, USA");
        form->onPlaceSelected(picked);
        // Both edits must be lost: a new pick drops the protection that typing gave to the fields.
        // The suggestion has no id, so everything happens inside the calls and nothing is waited
        // for.
        form->userEdited(FormField::Address, QStringLiteral("12 Oa"));
        form->userEdited(FormField::City, QStringLiteral("Chatham"));
        form->onPlaceSelected(picked);
        QCOMPARE(form->text(FormField::Address), picked.description);
        QCOMPARE(form->text(FormField::City), QStringLiteral("Springfield"));
    }

    // The details hold a five-character postal code, which would start a lookup in a form that is
    // still open, so an empty chat request list shows that the answer was dropped.
    void closedFormDropsTheAnswer()
    {
        m_placesServer->scriptDetails(
            QStringLiteral("p"), {200, QJsonDocument(springfieldDetails()).toJson(), 100, false, false});
        auto form = newForm();
        form->onPlaceSelected(suggestion("Springfield, IL, USA", "p"));
        form.reset();
        // The request still reaches the server although the form is already gone; the pause after
        // it leaves time for the held-back answer to arrive.
        QTRY_COMPARE(m_placesServer->detailsRequests().size(), 1);
        QTest::qWait(250);
        QVERIFY(m_chatServer->requests().isEmpty());
    }

    void postalCodeStartsTheLookupAtFiveCharacters()
    {
        m_chatServer->setContent(
            QStringLiteral("62704, Springfield, IL"), QStringLiteral("[\"Ameren Illinois\"]"));
        auto form = newForm();
        // City and state are typed first because only the postal code starts a lookup, which then
        // uses what the other fields hold at that moment.
        form->userEdited(FormField::City, QStringLiteral("Springfield"));
        form->userEdited(FormField::State, QStringLiteral("IL"));
        form->userEdited(FormField::PostalCode, QStringLiteral("6270"));
        QVERIFY(!form->isLookingUpUtilities());
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(form->isLookingUpUtilities());
        QVERIFY(waitUtilities(*form));
        QCOMPARE(form->utilityOptions(), QStringList{QStringLiteral("Ameren Illinois")});
        // A city edit alone starts nothing; the next postal-code change asks for the new location once.
        form->userEdited(FormField::City, QStringLiteral("Chatham"));
        QVERIFY(!form->isLookingUpUtilities());
        // "62704-" is a changed text and so triggers a lookup, but the location sent is "62704,
        // Chatham, IL", without the hyphen. Going back to "62704" gives that same location, so
        // nothing more is asked.
        QVERIFY(editAndWaitUtilities(*form, FormField::PostalCode, QStringLiteral("62704-")));
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(!form->isLookingUpUtilities());
        QCOMPARE(m_chatServer->askedLocations(),
            (QStringList{QStringLiteral("62704, Springfield, IL"), QStringLiteral("62704, Chatham, IL")}));
    }

    void newFormIsServedFromTheCache()
    {
        // With city and state empty the location is the bare postal code, with no separators left
        // over.
        m_chatServer->setContent(QStringLiteral("62704"), QStringLiteral("[\"Ameren Illinois\"]"));
        auto first = newForm();
        first->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(waitUtilities(*first));
        auto second = newForm();
        // The second form may get its options within the edit itself, so the spy has to be in
        // place beforehand.
        QVERIFY(editAndWaitUtilities(*second, FormField::PostalCode, QStringLiteral("62704")));
        QCOMPARE(second->utilityOptions(), QStringList{QStringLiteral("Ameren Illinois")});
        QCOMPARE(m_chatServer->askedLocations().size(), 1);
    }

    // A failed lookup still sends its finished signal, with no options. The form remembers the
    // location as asked, so entering the same postal code again sends nothing.
    void failedLookupIsNotAskedAgainInTheSameForm()
    {
        m_chatServer->scriptAnswer(QStringLiteral("62704"), {500, "{}"});
        auto form = newForm();
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(waitUtilities(*form));
        QVERIFY(form->utilityOptions().isEmpty());
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(!form->isLookingUpUtilities());
        QCOMPARE(m_chatServer->askedLocations().size(), 1);
    }

    void lookupAskedWhileOneRunsRunsAfterIt()
    {
        m_chatServer->scriptAnswer(
            QStringLiteral("62704"), {200, ChatStandIn::answerBody(QStringLiteral("[\"Slow Power\"]")), 200});
        m_chatServer->setContent(QStringLiteral("61602"), QStringLiteral("[\"Peoria Power\"]"));
        auto form = newForm();
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        // This edit comes while the first lookup is open. It neither cancels that lookup nor gets
        // lost, but waits its turn.
        form->userEdited(FormField::PostalCode, QStringLiteral("61602"));
        // The first answer is shown although the postal code has moved on; the options for 61602
        // replace it when the second lookup ends. The second spy is in time because that answer
        // needs the event loop to run again.
        QVERIFY(waitUtilities(*form));
        QCOMPARE(form->utilityOptions(), QStringList{QStringLiteral("Slow Power")});
        QVERIFY(waitUtilities(*form));
        QCOMPARE(form->utilityOptions(), QStringList{QStringLiteral("Peoria Power")});
        QCOMPARE(
            m_chatServer->askedLocations(), (QStringList{QStringLiteral("62704"), QStringLiteral("61602")}));
    }

    void filtersUtilityOptions()
    {
        QStringList names;
        // Each name carries its own quotes so that joining them with commas inside brackets gives
        // a valid JSON array. With the two added below there are twelve options.
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("\"Utility %1\"").arg(i);
        names << QStringLiteral("\"North Power Co\"") << QStringLiteral("\"POWERSOUTH\"");
        m_chatServer->setContent(
            QStringLiteral("62704"), QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']'));
        auto form = newForm();
        QVERIFY(form->filterUtilityOptions(QString()).isEmpty());
        form->userEdited(FormField::PostalCode, QStringLiteral("62704"));
        QVERIFY(waitUtilities(*form));
        // Matching ignores case and finds the text anywhere in a name. The two hits are options
        // eleven and twelve, so the limit of eight applies to the matches and not to the list
        // before filtering.
        QCOMPARE(form->filterUtilityOptions(QStringLiteral("power")),
            (QStringList{QStringLiteral("North Power Co"), QStringLiteral("POWERSOUTH")}));
        // An empty filter matches everything, so the twelve options are cut to the first eight in
        // the order received.
        const QStringList all = form->filterUtilityOptions(QString());
        QCOMPARE(all.size(), 8);
        QCOMPARE(all.first(), QStringLiteral("Utility 1"));
        // Ten names match here and eight are returned, so the limit holds for a typed filter as
        // well.
        QCOMPARE(form->filterUtilityOptions(QStringLiteral("utility")).size(), 8);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for network and signals
// without needing a display. The moc file is included below because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestProjectFormLookups)
#include "tst_projectformlookups.moc"
