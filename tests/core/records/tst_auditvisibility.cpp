#include <QtTest>

#include "core/services/AuditListProviders.h"
#include "core/settings/AppSettings.h"

// Which own audits the home list shows: those this user created, and of those only the allowed ones
// under limited access, in the order read. When all of them are shown the list is handed on whole.
class TestAuditVisibility : public QObject
{
    Q_OBJECT

private:
    static Project audit(const QString& id, const QString& creator)
    {
        Project project;
        project.id = id;
        project.name = id;
        project.creatorUserId = creator;
        return project;
    }

    // "unread": before the settings are read; "full" or "limited": signed in as Ana.
    static SettingsState settingsFor(const QString& access, const QStringList& allowed)
    {
        if (access == QLatin1String("unread")) {
            return SettingsState{};
        }
        AppSettings settings;
        settings.deviceId = QStringLiteral("dev1");
        settings.userName = QStringLiteral("Ana");
        settings.companyUserId = QStringLiteral("u-ana");
        settings.accessType = access == QLatin1String("limited") ? AccessType::limited : AccessType::full;
        settings.allowedProjectIds = QSet<QString>(allowed.cbegin(), allowed.cend());
        return SettingsState{settings, false};
    }

private Q_SLOTS:
    void keepsVisibleInOrder_data()
    {
        QTest::addColumn<QStringList>("creators");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("expected");
        const QString ana = QStringLiteral("u-ana");
        const QString bob = QStringLiteral("u-bob");
        QTest::newRow("settings not read yet: all")
            << QStringList{bob, ana, bob} << "unread" << QStringList{} << QStringList{"a0", "a1", "a2"};
        QTest::newRow("all own") << QStringList{ana, ana, ana} << "full" << QStringList{}
                                 << QStringList{"a0", "a1", "a2"};
        QTest::newRow("another's first") << QStringList{bob, ana, ana, bob, ana} << "full" << QStringList{}
                                         << QStringList{"a1", "a2", "a4"};
        QTest::newRow("another's last")
            << QStringList{ana, ana, bob} << "full" << QStringList{} << QStringList{"a0", "a1"};
        QTest::newRow("none own") << QStringList{bob, bob} << "full" << QStringList{} << QStringList{};
        QTest::newRow("limited: allowed only") << QStringList{ana, ana, bob, ana} << "limited"
                                               << QStringList{"a0", "a2", "a3"} << QStringList{"a0", "a3"};
    }
    void keepsVisibleInOrder()
    {
        QFETCH(QStringList, creators);
        QFETCH(QString, access);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, expected);
        QList<Project> projects;
        for (qsizetype i = 0; i < creators.size(); ++i) {
            projects.append(audit(QStringLiteral("a%1").arg(i), creators.at(i)));
        }
        const QList<Project> visible
            = AuditVisibility::visibleProjects(projects, settingsFor(access, allowed));
        QStringList ids;
        for (const Project& project : visible) {
            ids << project.id;
        }
        QCOMPARE(ids, expected);
        // Ten thousand audits are not copied one by one when every one of them is shown.
        if (expected.size() == creators.size()) {
            QCOMPARE(visible.constData(), projects.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestAuditVisibility)
#include "tst_auditvisibility.moc"
