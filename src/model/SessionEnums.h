#pragma once

#include "model/EnumTable.h"

// Enumerations of accounts, sync, live collaboration and one view component; none is stored in a row. Stored
// in rows by index (EnumTable.h).

enum class CollaborationEventType {
    userJoined,
    userLeft,
    auditCreated,
    auditUpdated,
    auditDeleted,
    areaChanged,
    fixtureChanged,
    poleChanged
};
enum class SyncStatus { idle, syncing, success, error, offline };
enum class AppBootstrapState { initializing, ready, error };
enum class AuthErrorType {
    invalidCredentials,
    accountPendingConfirmation,
    passwordNotSet,
    accountDeactivated,
    networkError,
    unknown
};
// Syncing and synced keep their indexes 1 and 2; idle is the state before the first read of what is open
// and after a read that failed, so that a failure never reads as synced nor as still running.
enum class LiveSyncStatus { idle, syncing, synced };
enum class LockReason { disconnected, companyInvalid };
// Which corners of a segment of a segmented control are rounded: first the left two, last the right two.
enum class TogglePosition { first, middle, last };

VORDA_ENUM_TABLE(CollaborationEventType, 8, {CollaborationEventType::userJoined, "userJoined"},
    {CollaborationEventType::userLeft, "userLeft"}, {CollaborationEventType::auditCreated, "auditCreated"},
    {CollaborationEventType::auditUpdated, "auditUpdated"},
    {CollaborationEventType::auditDeleted, "auditDeleted"},
    {CollaborationEventType::areaChanged, "areaChanged"},
    {CollaborationEventType::fixtureChanged, "fixtureChanged"},
    {CollaborationEventType::poleChanged, "poleChanged"});

VORDA_ENUM_TABLE(SyncStatus, 5, {SyncStatus::idle, "idle"}, {SyncStatus::syncing, "syncing"},
    {SyncStatus::success, "success"}, {SyncStatus::error, "error"}, {SyncStatus::offline, "offline"});

VORDA_ENUM_TABLE(AppBootstrapState, 3, {AppBootstrapState::initializing, "initializing"},
    {AppBootstrapState::ready, "ready"}, {AppBootstrapState::error, "error"});

VORDA_ENUM_TABLE(AuthErrorType, 6, {AuthErrorType::invalidCredentials, "invalidCredentials"},
    {AuthErrorType::accountPendingConfirmation, "accountPendingConfirmation"},
    {AuthErrorType::passwordNotSet, "passwordNotSet"},
    {AuthErrorType::accountDeactivated, "accountDeactivated"}, {AuthErrorType::networkError, "networkError"},
    {AuthErrorType::unknown, "unknown"});

VORDA_ENUM_TABLE(LiveSyncStatus, 3, {LiveSyncStatus::idle, "idle"}, {LiveSyncStatus::syncing, "syncing"},
    {LiveSyncStatus::synced, "synced"});

VORDA_ENUM_TABLE(LockReason, 2, {LockReason::disconnected, "disconnected"},
    {LockReason::companyInvalid, "companyInvalid"});

VORDA_ENUM_TABLE_NAMED(TogglePosition, "_TogglePosition", 3, {TogglePosition::first, "first"},
    {TogglePosition::middle, "middle"}, {TogglePosition::last, "last"});
