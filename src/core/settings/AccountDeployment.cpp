/*
 * Reads the account settings of a deployment and decides whether a typed login is the review
 * account. load() starts from empty values, fills them from accounts.json through fromJson(), and
 * applies the environment last, so a variable wins over the file. A login then goes through
 * isReviewLogin(), and session() builds the matching user without a request to any server. The
 * stored email and code are normalised on reading, and matches() relies on that.
 */
#include "core/settings/AccountDeployment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "core/services/UserSession.h"
#include "core/settings/AppLocations.h"

Q_LOGGING_CATEGORY(lcAccountDeployment, "vorda.accounts")

namespace {

// Equal inputs of any length give digests of one length, so the comparison below takes the same time
// whatever the typed password shares with the right one.
bool sameSecret(const QString& typed, const QString& expected)
{
    const QByteArray a = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    }
    return difference == 0;
}

// A missing key and a value that is not a string both give an empty string, so a password written
// as a number counts as missing below.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

bool ReviewAccount::matches(
    const QString& typedCode, const QString& typedEmail, const QString& typedPassword) const
{
    // Only the typed side is normalised here, because fromJson() already did the same to the
    // stored side: " ab12 " matches the stored "AB12". The password is taken as typed, spaces
    // included.
    const bool sameEmail = typedEmail.trimmed().toLower() == email;
    const bool sameCode = typedCode.trimmed().toUpper() == companyCode;
    const bool samePassword = sameSecret(typedPassword, password);
    // All three results are computed before they are combined, so a wrong email does not skip the
    // password comparison.
    return sameEmail && sameCode && samePassword;
}

UserSession ReviewAccount::session() const
{
    UserSession session;
    session.userId = userId;
    session.email = email;
    session.fullName = displayName;
    session.isCompanyAdmin = true;
    session.companyId = companyId;
    session.companyName = QStringLiteral("Demo Company");
    session.companyCode = companyCode;
    session.databaseSchema = QStringLiteral("demo");
    return session;
}

AccountDeployment AccountDeployment::fromJson(const QJsonObject& object)
{
    AccountDeployment deployment;
    deployment.portalBaseUrl = QUrl(text(object, "portalBaseUrl"));
    deployment.echoUrl = QUrl(text(object, "echoUrl"));
    const QString prefix = text(object, "demoCompanyPrefix");
    // An empty prefix stays unset, because every id starts with an empty string.
    if (!prefix.isEmpty()) {
        deployment.demoCompanyPrefix = prefix;
    }
    const QJsonObject review = object.value(QLatin1String("reviewAccount")).toObject();
    if (!review.isEmpty()) {
        // The values are matched to the fields by position, and all are QString, so reordering
        // ReviewAccount's members would mix them up without a compile error.
        ReviewAccount account{text(review, "email").trimmed().toLower(), text(review, "password"),
            text(review, "companyCode").trimmed().toUpper(), text(review, "userId"),
            text(review, "displayName"), text(review, "companyId")};
        // The display name is not required; the session's full name may be empty.
        const bool complete = !account.email.isEmpty() && !account.password.isEmpty()
            && !account.companyCode.isEmpty() && !account.userId.isEmpty() && !account.companyId.isEmpty();
        // A review company that is not recognised as the demo company would be synced like a real one.
        const bool isDemo = prefix.isEmpty() ? false : account.companyId.startsWith(prefix);
        if (complete && isDemo) {
            deployment.reviewAccount = account;
        } else {
            qCWarning(lcAccountDeployment).noquote()
                << "[Auth] Review account ignored: it needs every value and a demo company id";
        }
    }
    return deployment;
}

AccountDeployment AccountDeployment::fromEnvironment(AccountDeployment base)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Presence is tested, not content, so a variable that is set but empty clears the address from
    // the file.
    if (env.contains(QStringLiteral("VORDA_PORTAL_BASE_URL"))) {
        base.portalBaseUrl = QUrl(env.value(QStringLiteral("VORDA_PORTAL_BASE_URL")));
    }
    if (env.contains(QStringLiteral("VORDA_ECHO_URL"))) {
        base.echoUrl = QUrl(env.value(QStringLiteral("VORDA_ECHO_URL")));
    }
    return base;
}

QString AccountDeployment::defaultPath()
{
    const QString folder = appLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("accounts.json"));
}

AccountDeployment AccountDeployment::load()
{
    AccountDeployment deployment;
    QFile file(defaultPath());
    // A file that cannot be opened is passed over silently, as a deployment need not have one;
    // unparsable JSON gives a null document and ends in the warning below.
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject()) {
            deployment = fromJson(doc.object());
        } else {
            qCWarning(lcAccountDeployment).noquote() << "[Auth] accounts.json is not a JSON object; ignored";
        }
    }
    return fromEnvironment(deployment);
}

bool AccountDeployment::isReviewLogin(
    const QString& companyCode, const QString& email, const QString& password) const
{
    return reviewAccount && reviewAccount->matches(companyCode, email, password);
}
