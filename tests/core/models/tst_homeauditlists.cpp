#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/models/HomeAuditLists.h"

namespace {

// "a b* c": audits a, b and c in the list's order, b completed; a digit stands for the rest of the
// record ("a2": a with other contents than "a").
QList<Project> auditsOf(const QString& text)
{
    const QDateTime time(QDate(2026, 12, 1), QTime(8, 0));
    QList<Project> audits;
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        Project audit;
        audit.status = word.endsWith(u'*') ? AuditStatus::completed : AuditStatus::inProgress;
        word.remove(u'*');
        audit.id = word.left(1);
        audit.name = word;
        audit.createdAt = time;
        audit.updatedAt = time;
        audits.append(audit);
    }
    return audits;
}

QString textOf(const QList<Project>& audits)
{
    QStringList words;
    for (const Project& audit : audits) {
        words << audit.name + (audit.status == AuditStatus::completed ? QStringLiteral("*") : QString());
    }
    return words.join(u' ');
}

QStringList keysOf(const AuditListModel& model)
{
    QStringList keys;
    for (const Project& audit : model.rows()) {
        keys << audit.id;
    }
    return keys;
}

int rowsIn(const QSignalSpy& spy)
{
    int rows = 0;
    for (const QList<QVariant>& call : spy) {
        rows += call.at(2).toInt() - call.at(1).toInt() + 1;
    }
    return rows;
}

// The state of `text`, numbered `revision`, as the projects notifier publishes a list that came from
// `before` by the audits of `changed`.
ProjectsState stateOf(
    const QString& text, quint64 revision, const QString& before = {}, const QStringList& changed = {})
{
    ProjectsState state;
    state.isLoading = false;
    state.projects = auditsOf(text);
    state.revision = revision;
    const QList<Project> held = auditsOf(before);
    const auto placeIn = [](const QList<Project>& audits, const QString& id) {
        for (qsizetype i = 0; i < audits.size(); ++i) {
            if (audits.at(i).id == id) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    for (const QString& id : changed) {
        state.changes.append({id, placeIn(held, id), placeIn(state.projects, id)});
    }
    return state;
}

} // namespace

// The home's lists by status group, taking a list that came by a few changes from the one they hold.
class TestHomeAuditLists : public QObject
{
    Q_OBJECT

private:
    // Takes `before`, then `after` as a change of the audits in `changed`, and checks that the groups
    // are what the whole of `after` gives, and that a row that stays in its group was never removed.
    void takeChange(const QString& before, const QString& after, const QStringList& changed)
    {
        HomeAuditLists lists;
        const ProjectsState first = stateOf(before, 7);
        lists.setOwn(first.projects, first);
        const QStringList inProgressBefore = keysOf(lists.inProgress());
        const QStringList completedBefore = keysOf(lists.completed());
        QAbstractItemModelTester inProgressTester(
            &lists.inProgress(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester completedTester(
            &lists.completed(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inProgressRemoved(&lists.inProgress(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy completedRemoved(&lists.completed(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inProgressReset(&lists.inProgress(), &QAbstractItemModel::modelReset);

        const ProjectsState second = stateOf(after, 8, before, changed);
        lists.setOwn(second.projects, second);

        HomeAuditLists whole;
        whole.setOwn(second.projects);
        const QString what = before + QStringLiteral(" -> ") + after;
        QVERIFY2(lists.inProgress().rows() == whole.inProgress().rows(),
            qPrintable(what + QStringLiteral(": ") + textOf(lists.inProgress().rows())));
        QVERIFY2(lists.completed().rows() == whole.completed().rows(),
            qPrintable(what + QStringLiteral(": ") + textOf(lists.completed().rows())));
        const auto leaving = [](const QStringList& was, const AuditListModel& now) {
            int gone = 0;
            for (const QString& key : was) {
                gone += now.find(key) ? 0 : 1;
            }
            return gone;
        };
        QVERIFY2(
            rowsIn(inProgressRemoved) == leaving(inProgressBefore, lists.inProgress()), qPrintable(what));
        QVERIFY2(rowsIn(completedRemoved) == leaving(completedBefore, lists.completed()), qPrintable(what));
        QCOMPARE(inProgressReset.count(), 0);
    }

private Q_SLOTS:
    // Every way one audit of a short list can change (moved to any place, completed or reopened, its
    // contents changed or not, deleted) and a new one at any place, and pairs of them at once.
    void takesChangedRowsAsTheWholeListGives()
    {
        const QStringList held{"a", "b*", "c", "d*", "e"};
        const QString before = held.join(u' ');
        // The list with `word` (an audit, or empty to leave it out) put at `place` in place of `id`.
        const auto put = [](QStringList audits, const QString& id, const QString& word, qsizetype place) {
            audits.erase(std::remove_if(audits.begin(), audits.end(),
                             [&](const QString& audit) { return audit.startsWith(id); }),
                audits.end());
            if (!word.isEmpty()) {
                audits.insert(std::min(place, audits.size()), word);
            }
            return audits;
        };
        QList<std::pair<QString, QString>> oneChange; // (id, new word)
        for (const QString& audit : held) {
            const QString id = audit.left(1);
            for (const QString& word : {id, id + QStringLiteral("*"), id + QStringLiteral("2"), QString()}) {
                oneChange.append({id, word});
            }
        }
        for (const QString& word : {QStringLiteral("x"), QStringLiteral("x*")}) {
            oneChange.append({QStringLiteral("x"), word});
        }
        for (const auto& [id, word] : oneChange) {
            for (qsizetype place = 0; place < held.size() + 1; ++place) {
                takeChange(before, put(held, id, word, place).join(u' '), {id});
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
        // Two at once: each a whole-list change of one, the second after the first.
        for (qsizetype first = 0; first < oneChange.size(); first += 3) {
            for (qsizetype second = first + 4; second < oneChange.size(); second += 5) {
                const auto& [idA, wordA] = oneChange.at(first);
                const auto& [idB, wordB] = oneChange.at(second);
                for (qsizetype place = 0; place < held.size(); ++place) {
                    const QStringList once = put(held, idA, wordA, place);
                    const QStringList twice = put(once, idB, wordB, held.size() - 1 - place);
                    takeChange(before, twice.join(u' '), {idA, idB});
                    if (QTest::currentTestFailed()) {
                        return;
                    }
                }
            }
        }
    }

    // A list that does not follow the one held (a revision passed over, or audits hidden from this
    // user) is compared whole, and ends the same.
    void aListThatDoesNotFollowIsTakenWhole()
    {
        HomeAuditLists lists;
        const ProjectsState first = stateOf(QStringLiteral("a b* c"), 3);
        lists.setOwn(first.projects, first);
        const ProjectsState skipped = stateOf(QStringLiteral("c2 a b*"), 5, QStringLiteral("a b* c"), {"c"});
        lists.setOwn(skipped.projects, skipped);
        QCOMPARE(textOf(lists.inProgress().rows()), QStringLiteral("c2 a"));
        const ProjectsState next = stateOf(QStringLiteral("a2 c2 b*"), 6, QStringLiteral("c2 a b*"), {"a"});
        // Only c is visible: the change of a is no change of the visible list.
        lists.setOwn(auditsOf(QStringLiteral("c2")), next);
        QCOMPARE(textOf(lists.inProgress().rows()), QStringLiteral("c2"));
        QVERIFY(lists.completed().rows().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHomeAuditLists)
#include "tst_homeauditlists.moc"
