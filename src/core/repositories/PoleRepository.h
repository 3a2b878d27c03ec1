#pragma once

#include <QString>

class SyncQueue;
struct Pole;

class PoleRepository
{
public:
    explicit PoleRepository(SyncQueue& queue);

    void insertPole(const Pole& pole);
    void updatePole(const Pole& pole);
    // Unassigns the pole's fixtures and removes its floods and the pole. Each unassigned fixture gets an
    // upsert entry, or the cloud would keep its stale poleId and a later pull would write it back.
    void deletePole(const QString& poleId);

    void insertPoleRow(const Pole& pole);
    void updatePoleRow(const Pole& pole);

private:
    SyncQueue& m_queue;
};
