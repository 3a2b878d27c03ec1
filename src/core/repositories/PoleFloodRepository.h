#pragma once

#include <QString>

#include <optional>

class DatabaseService;
class SyncQueue;
struct PoleFlood;

class PoleFloodRepository
{
public:
    explicit PoleFloodRepository(SyncQueue& queue);

    void insertFlood(const PoleFlood& flood);
    void updateFlood(const PoleFlood& flood);
    void deleteFlood(const QString& floodId);

    // The audit of the pole, through its area; none when a link is missing.
    static std::optional<QString> projectIdOfPole(DatabaseService& service, const QString& poleId);

private:
    SyncQueue& m_queue;
};
