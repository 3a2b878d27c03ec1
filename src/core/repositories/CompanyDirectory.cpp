/*
 * Looks up companies, their users and the audits a user may open, each time by a select through
 * the cloud client. findCompanyUser needs two reads in order, since the user is searched within
 * the company found first. Access is read from the user's row, followed by the granted audit ids
 * when that row says limited. Failures are reported in different ways: a Result carries the error,
 * an optional comes back without a value, and fetchAccessibleProjectIds gives an empty set.
 * Nothing read is kept between calls.
 */
#include "core/repositories/CompanyDirectory.h"

#include <QLoggingCategory>

#include "core/services/AuditCloudClient.h"
#include "model/RowError.h"

Q_LOGGING_CATEGORY(lcCompanyDirectory, "vorda.companies")

namespace {

const QString kNotInitialized = QStringLiteral("Supabase not initialized. Call init() first.");

// Built outside the coroutines: GCC 12 can end a braced list's array too early inside one.
CloudQuery query(const QString& table, const QString& columns, QList<CloudFilter> filters, int limit)
{
    CloudQuery q;
    q.table = table;
    q.columns = columns;
    q.filters = std::move(filters);
    q.limit = limit;
    return q;
}

CloudQuery activeCompanyByCode(const QString& code)
{
    // Both filters must match, so an inactive company looks the same as an unknown code. One row
    // is enough, as the caller reads only the first.
    return query(QStringLiteral("companies"), QStringLiteral("*"),
        {{QStringLiteral("access_code"), code}, {QStringLiteral("is_active"), QStringLiteral("true")}}, 1);
}

CloudQuery activeUserOfCompany(const QString& email, const QString& companyId)
{
    // The company filter keeps a user with the same e-mail in another company from matching.
    return query(QStringLiteral("company_users"), QStringLiteral("*"),
        {{QStringLiteral("email"), email}, {QStringLiteral("company_id"), companyId},
            {QStringLiteral("is_active"), QStringLiteral("true")}},
        1);
}

CloudQuery byId(const QString& table, const QString& columns, const QString& id)
{
    return query(table, columns, {{QStringLiteral("id"), id}}, 1);
}

CloudQuery accessOf(const QString& companyUserId)
{
    return query(QStringLiteral("user_project_access"), QStringLiteral("project_id"),
        {{QStringLiteral("company_user_id"), companyUserId}}, 0);
}

QString failureText(const CloudReply& reply)
{
    // The error is read only from a failed reply.
    return reply.ok() ? QString() : reply.error().message;
}

Error notInitialized()
{
    return Error::usage(kNotInitialized);
}

} // namespace

CompanyDirectory::CompanyDirectory(AuditCloudClient* cloud)
    : m_cloud(cloud)
{ }

// The texts are taken by value so that they live in the coroutine across each co_await, even if
// the caller's own strings are gone by then.
QCoro::Task<Result<std::optional<CompanyDirectory::Member>>> CompanyDirectory::findCompanyUser(
    QString companyCode, QString email)
{
    if (!m_cloud) {
        co_return notInitialized();
    }
    // A code typed as " ab12 " is looked up as "AB12".
    auto companyTask = m_cloud->select(activeCompanyByCode(companyCode.trimmed().toUpper()));
    const CloudReply companies = co_await companyTask;
    if (!companies.ok()) {
        co_return companies.error();
    }
    // An empty reply is a successful read with no match, so it gives an empty optional and not an
    // error. The test also guards first() below.
    if (companies->isEmpty()) {
        co_return std::optional<Member>();
    }
    // A row this version cannot read (over the cloud rows' limits, say) fails the lookup as a lookup.
    const Result<Company> company = tryRead([&] { return Company::fromJson(companies->first()); });
    if (!company) {
        co_return company.error();
    }
    // The e-mail is lower-cased, while the code above is upper-cased. The search uses the id of
    // the company just read, so it cannot start earlier.
    auto userTask = m_cloud->select(activeUserOfCompany(email.trimmed().toLower(), company->id));
    const CloudReply users = co_await userTask;
    if (!users.ok()) {
        co_return users.error();
    }
    if (users->isEmpty()) {
        co_return std::optional<Member>();
    }
    const Result<CompanyUser> user = tryRead([&] { return CompanyUser::fromJson(users->first()); });
    if (!user) {
        co_return user.error();
    }
    Member member;
    member.company = *company;
    member.user = *user;
    co_return std::optional<Member>(std::move(member));
}

QCoro::Task<std::optional<CompanyDirectory::Access>> CompanyDirectory::fetchCompanyUserAccess(
    QString companyUserId)
{
    if (!m_cloud) {
        co_return std::nullopt;
    }
    auto userTask
        = m_cloud->select(byId(QStringLiteral("company_users"), QStringLiteral("*"), companyUserId));
    const CloudReply users = co_await userTask;
    if (!users.ok() || users->isEmpty()) {
        co_return std::nullopt;
    }
    CompanyUser user;
    // The return type has no place for an error, so an unreadable row is logged here and reported
    // as no access record.
    try {
        user = CompanyUser::fromJson(users->first());
    } catch (const RowError& error) {
        qCWarning(lcCompanyDirectory).noquote() << "[Auth] Unreadable company user row:" << error.what();
        co_return std::nullopt;
    }
    // The id set is filled only for limited users. For another access type an empty set does not
    // mean that no audit is allowed.
    Access access{user.accessType, {}, user.isCompanyAdmin};
    if (user.accessType == AccessType::limited) {
        // A failed read of the grants arrives here as an empty set, so the access is still
        // returned, with no audit allowed.
        auto ids = fetchAccessibleProjectIds(companyUserId);
        access.allowedProjectIds = co_await ids;
    }
    co_return access;
}

QCoro::Task<QSet<QString>> CompanyDirectory::fetchAccessibleProjectIds(QString companyUserId)
{
    auto reading = readAccessibleProjectIds(companyUserId);
    const std::optional<QSet<QString>> ids = co_await reading;
    // From here on a failed read and a user without grants look alike; readAccessibleProjectIds
    // keeps them apart.
    co_return ids.value_or(QSet<QString>());
}

QCoro::Task<std::optional<QSet<QString>>> CompanyDirectory::readAccessibleProjectIds(QString companyUserId)
{
    if (!m_cloud) {
        co_return std::nullopt;
    }
    auto task = m_cloud->select(accessOf(companyUserId));
    const CloudReply reply = co_await task;
    if (!reply.ok()) {
        qCWarning(lcCompanyDirectory).noquote() << "[Auth] Project access not read:" << failureText(reply);
        co_return std::nullopt;
    }
    QSet<QString> ids;
    for (const QJsonObject& row : *reply) {
        const QString id = row.value(QLatin1String("project_id")).toString();
        // A missing, null or non-text id becomes an empty text and is skipped; repeated ids merge
        // in the set.
        if (!id.isEmpty()) {
            ids.insert(id);
        }
    }
    co_return ids;
}

QCoro::Task<Result<bool>> CompanyDirectory::fetchCompanyActive(QString companyId)
{
    if (!m_cloud) {
        co_return notInitialized();
    }
    // There is no filter on is_active here, because the flag itself is the answer.
    auto task
        = m_cloud->select(byId(QStringLiteral("companies"), QStringLiteral("id, is_active"), companyId));
    const CloudReply reply = co_await task;
    // Passed on as an error so that a lost connection is not taken for an inactive company.
    if (!reply.ok()) {
        co_return reply.error();
    }
    if (reply->isEmpty()) {
        co_return false;
    }
    co_return reply->first().value(QLatin1String("is_active")).toBool(false);
}
