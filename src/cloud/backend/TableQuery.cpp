/*
 * Builds one request to the table service from a chain of calls, sends it and turns the answer
 * into rows or a status. The chained calls check names and record the first mistake instead of
 * failing; send() returns that mistake before anything goes out, so a chain need not be checked
 * halfway. Filters are kept as plain text and percent-encoded when the query string is put
 * together. Reads and writes add their own checks and then meet in send(), which passes the call
 * to SupabaseClient::sendAuthorized().
 */
#include "cloud/backend/TableQuery.h"

#include <QJsonDocument>
#include <QUrl>

#include "cloud/backend/BackendUrl.h"
#include "cloud/backend/SupabaseClient.h"

namespace {

QString encodeValue(const QString& value)
{
    // Only letters, digits and "-._~" stay as they are, so "eq.a&b" becomes "eq.a%26b" and cannot
    // start a second parameter. The result is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString filterValueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QString::fromUtf8("true") : QString::fromUtf8("false");
    // A null value has no text, so eq() with one sends "eq.", a comparison with the empty text.
    return value.toString();
}

// Inside in.(...) every value is quoted, so commas and brackets in it are never read as syntax.
QString quotedListValue(QString value)
{
    // Backslashes come first: done second, this would double the ones just added before the
    // quotes. The value a"b becomes "a\"b" with its outer quotes.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// "*" counts only when it stands alone; inside a list it is checked like a name. An empty part, as
// in "a,,b", is checked too.
bool isValidColumnList(const QString& columns)
{
    if (columns == QLatin1String("*"))
        return true;
    const QStringList parts = columns.split(QLatin1Char(','));
    for (const QString& part : parts)
        if (!isValidBackendIdentifier(part.trimmed()))
            return false;
    return !parts.isEmpty();
}

} // namespace

Error restErrorFromAnswer(int status, const QByteArray& body, const QString& networkText)
{
    return errorFromAnswer(
        Error::Kind::Rest, status, body, networkText, [](Error& error, const QJsonObject& json) {
            // Read through QVariant so that a code sent as a JSON number is kept; toString() on
            // the JSON value itself gives an empty text for a number.
            error.code = json.value(QLatin1String("code")).toVariant().toString();
            error.message = json.value(QLatin1String("message")).toString();
            error.detail = json.value(QLatin1String("details")).toString();
            error.hint = json.value(QLatin1String("hint")).toString();
        });
}

TableQuery::TableQuery(SupabaseClient* client, const QString& table)
    : m_client(client)
    , m_table(table)
{
    // A constructor has no result to return, so a bad name is recorded here and comes back from
    // send().
    if (!isValidBackendIdentifier(table))
        fail(QString::fromUtf8("Invalid table name"));
}

void TableQuery::fail(const QString& message)
{
    // The first mistake is kept, so the error points at the earliest wrong call of the chain.
    if (!m_usageError)
        m_usageError = Error::usage(message);
}

TableQuery& TableQuery::select(const QString& columns)
{
    const QString trimmed = columns.trimmed();
    if (!isValidColumnList(trimmed))
        fail(QString::fromUtf8("Invalid column list"));
    // Spaces around the commas are dropped: the wire form is "a,b".
    QStringList parts = trimmed.split(QLatin1Char(','));
    for (QString& part : parts)
        part = part.trimmed();
    // A list that failed the check is stored as well; the recorded error keeps send() from using
    // it.
    m_select = parts.join(QLatin1Char(','));
    return *this;
}

TableQuery& TableQuery::filter(const QString& column, const QString& op, const QString& value)
{
    if (!isValidBackendIdentifier(column))
        fail(QString::fromUtf8("Invalid filter column"));
    // Appended, not replaced: two filters on one column both go out as separate parameters.
    m_filters.append({column, op + QLatin1Char('.') + value});
    return *this;
}

TableQuery& TableQuery::eq(const QString& column, const QVariant& value)
{
    return filter(column, QString::fromUtf8("eq"), filterValueText(value));
}

TableQuery& TableQuery::neq(const QString& column, const QVariant& value)
{
    return filter(column, QString::fromUtf8("neq"), filterValueText(value));
}

// The values a and b,c give in.("a","b,c"); an empty list gives in.().
TableQuery& TableQuery::in(const QString& column, const QStringList& values)
{
    QStringList quoted;
    for (const QString& value : values)
        quoted.append(quotedListValue(value));
    return filter(
        column, QString::fromUtf8("in"), QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// Each call adds a further sort term, the first being the leading one, for example
// "name.desc.nullslast". Nulls::Default adds nothing and leaves the place of nulls to the backend.
TableQuery& TableQuery::order(const QString& column, Qt::SortOrder direction, Nulls nulls)
{
    if (!isValidBackendIdentifier(column))
        fail(QString::fromUtf8("Invalid order column"));
    QString term
        = column + (direction == Qt::AscendingOrder ? QLatin1String(".asc") : QLatin1String(".desc"));
    if (nulls == Nulls::First)
        term += QLatin1String(".nullsfirst");
    else if (nulls == Nulls::Last)
        term += QLatin1String(".nullslast");
    m_orders.append(term);
    return *this;
}

TableQuery& TableQuery::limit(int count)
{
    if (count < 0)
        fail(QString::fromUtf8("Invalid limit"));
    // A later call replaces an earlier limit, which fetchFirst() relies on. Zero is accepted.
    m_limit = count;
    return *this;
}

// Column names passed the identifier check and go in as they are; only the expression is encoded.
// Updates and deletes send this part alone, so a column list, order or limit set on the query has
// no effect on them.
QString TableQuery::filterQuery() const
{
    QStringList parts;
    for (const auto& [column, expression] : m_filters)
        parts.append(column + QLatin1Char('=') + encodeValue(expression));
    return parts.join(QLatin1Char('&'));
}

// With select("id,name"), eq("id", 7) and limit(1) this gives "select=id%2Cname&id=eq.7&limit=1".
QString TableQuery::encodedQuery() const
{
    QStringList parts{QString::fromUtf8("select=") + encodeValue(m_select)};
    const QString filters = filterQuery();
    if (!filters.isEmpty())
        parts.append(filters);
    if (!m_orders.isEmpty())
        parts.append(QString::fromUtf8("order=") + m_orders.join(QLatin1Char(',')));
    if (m_limit)
        parts.append(QString::fromUtf8("limit=%1").arg(*m_limit));
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<BackendResult<HttpAnswer>> TableQuery::send(
    QByteArray verb, QString query, QByteArray body, QByteArray prefer) const
{
    if (m_usageError)
        co_return *m_usageError;
    // The QPointer turns null when the client is destroyed, so a query that outlived it fails
    // here.
    if (!m_client)
        co_return Error::usage(QString::fromUtf8("The backend client is gone"));
    SupabaseClient::HttpCall call;
    call.verb = verb;
    call.url = m_client->serviceUrl(QString::fromUtf8("/rest/v1/") + m_table);
    call.url.setQuery(query, QUrl::StrictMode);
    // A DELETE takes this branch too and goes out with an empty body.
    if (verb != "GET") {
        call.hasBody = true;
        call.body = body;
        call.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    if (!prefer.isEmpty())
        call.headers.append(qMakePair(QByteArray("Prefer"), prefer));
    // Nothing after this await reads a member. A task runs at once up to its first suspension, so
    // the query may be a temporary that is gone when the answer comes.
    QCoro::Task<HttpAnswer> sending = m_client->sendAuthorized(call);
    HttpAnswer answer = co_await sending;
    if (!answer.isSuccess())
        co_return restErrorFromAnswer(answer.status, answer.body, answer.networkErrorText);
    co_return answer;
}

QCoro::Task<BackendResult<QJsonArray>> TableQuery::fetch() const
{
    auto sending = send("GET", encodedQuery(), {}, {});
    auto answer = co_await sending;
    if (!answer)
        co_return answer.error();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.value().body, &parseError);
    // Text that is not JSON leaves a null document, which is no array either, so this one test
    // covers both cases.
    if (!document.isArray()) {
        Error error;
        error.kind = Error::Kind::Rest;
        error.httpStatus = answer.value().status;
        error.message = QString::fromUtf8("The backend answered a read with something other than a list");
        co_return error;
    }
    co_return document.array();
}

QCoro::Task<BackendResult<std::optional<QJsonObject>>> TableQuery::fetchFirst() const
{
    // The limit goes on a copy; this query keeps its own.
    TableQuery one = *this;
    one.limit(1);
    auto fetching = one.fetch();
    auto rows = co_await fetching;
    if (!rows)
        co_return rows.error();
    // No matching row is a success with an empty optional, not an error.
    if (rows.value().isEmpty())
        co_return std::optional<QJsonObject>();
    co_return std::optional<QJsonObject>(rows.value().first().toObject());
}

// The keys of a row become column names, so they are held to the same rule as names in a filter.
// One bad row refuses the whole batch.
std::optional<Error> TableQuery::checkRows(const QJsonArray& rows) const
{
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            return Error::usage(QString::fromUtf8("A row must be an object"));
        const QJsonObject object = row.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!isValidBackendIdentifier(it.key()))
                return Error::usage(QString::fromUtf8("Invalid column name"));
    }
    return std::nullopt;
}

QCoro::Task<BackendStatus> TableQuery::upsert(const QJsonObject& row, const QStringList& onConflict) const
{
    QJsonArray rows;
    rows.append(row);
    auto sending = upsert(rows, onConflict);
    co_return co_await sending;
}

QCoro::Task<BackendStatus> TableQuery::upsert(const QJsonArray& rows, const QStringList& onConflict) const
{
    if (auto error = checkRows(rows))
        co_return *error;
    if (rows.isEmpty())
        co_return BackendStatus::success();
    for (const QString& column : onConflict)
        if (!isValidBackendIdentifier(column))
            co_return Error::usage(QString::fromUtf8("Invalid conflict column"));
    // A single row is sent as an object, several as an array.
    const QByteArray body = rows.size() == 1
        ? QJsonDocument(rows.first().toObject()).toJson(QJsonDocument::Compact)
        : QJsonDocument(rows).toJson(QJsonDocument::Compact);
    const QString query = QString::fromUtf8("on_conflict=") + onConflict.join(QLatin1Char(','));
    // The "resolution=merge-duplicates" preference is what makes this POST an upsert;
    // "return=minimal" asks for no rows back.
    auto sending = send("POST", query, body, "resolution=merge-duplicates,return=minimal");
    auto answer = co_await sending;
    if (!answer)
        co_return answer.error();
    co_return BackendStatus::success();
}

QCoro::Task<BackendStatus> TableQuery::update(const QJsonObject& values) const
{
    QJsonArray asRows;
    asRows.append(values);
    if (auto error = checkRows(asRows))
        co_return *error;
    // Without a filter the query string would be empty and the PATCH would address the whole
    // table.
    if (m_filters.isEmpty())
        co_return Error::usage(QString::fromUtf8("An update needs a filter"));
    auto sending = send(
        "PATCH", filterQuery(), QJsonDocument(values).toJson(QJsonDocument::Compact), "return=minimal");
    auto answer = co_await sending;
    if (!answer)
        co_return answer.error();
    co_return BackendStatus::success();
}

QCoro::Task<BackendStatus> TableQuery::remove() const
{
    // Same rule as in update(): an empty query string would address every row.
    if (m_filters.isEmpty())
        co_return Error::usage(QString::fromUtf8("A delete needs a filter"));
    auto sending = send("DELETE", filterQuery(), {}, "return=minimal");
    auto answer = co_await sending;
    if (!answer)
        co_return answer.error();
    co_return BackendStatus::success();
}
