#pragma once

#include <QUrl>

// Plain http and ws are accepted only on the loopback interface, where the tests' stand-ins listen;
// everything else must be encrypted.
bool isAllowedBackendUrl(const QUrl& url);

// Table and column names end up in URLs and, on the server, in SQL: only plain lower-case identifiers.
bool isValidBackendIdentifier(const QString& name);
