/*
 * Declares the fixture writer, with methods that store a change and queue it for sync, and row
 * methods that only touch the table.
 */
#pragma once

#include <QString>

class SyncQueue;
struct Fixture;

class FixtureRepository
{
public:
    explicit FixtureRepository(SyncQueue& queue);

    void insertFixture(const Fixture& fixture);
    void updateFixture(const Fixture& fixture);
    void deleteFixture(const QString& fixtureId);

    void insertFixtureRow(const Fixture& fixture);
    void updateFixtureRow(const Fixture& fixture);
    void deleteFixtureRow(const QString& fixtureId);

private:
    SyncQueue& m_queue;
};
