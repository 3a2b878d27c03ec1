#pragma once

#include <QString>

class SyncQueue;
struct Area;

// Writes the areas of an audit, each change with its sync entry in the same transaction.
class AreaRepository
{
public:
    explicit AreaRepository(SyncQueue& queue);

    // Inserts the area and raises a draft audit to in progress; enqueues the area, then the audit.
    void createArea(const Area& area);
    void saveArea(const Area& area);
    // Inserts the area or overwrites its row in place, so its poles and fixtures stay. False when the
    // area's audit is not stored locally.
    bool writeAreaRow(const Area& area);
    // Removes the area with its poles, floods and fixtures; enqueues them before the area and the audit.
    void deleteArea(const QString& areaId);

private:
    SyncQueue& m_queue;
};
