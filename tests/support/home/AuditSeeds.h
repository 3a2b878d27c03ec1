#pragma once

#include <QString>

#include <optional>

class DatabaseService;

// The own audits of a large customer, written in one transaction: names "<kind> <n>" over seven kinds,
// a third each draft, in progress and completed, 40 clients, distinct addresses and times a minute
// apart. For benchmarks, where seeding through the repository one audit at a time would take minutes.
struct AuditSeeds
{
    int count = 1000;
    std::optional<QString> deviceTag{};
    std::optional<QString> creatorName{};
    std::optional<QString> creatorUserId{};

    void writeTo(DatabaseService& database) const;
};
