#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <initializer_list>
#include <utility>

// Compact JSON object text whose keys keep the given order (QJsonObject would sort them).
QByteArray orderedJsonObject(std::initializer_list<std::pair<const char*, QJsonValue>> entries);
