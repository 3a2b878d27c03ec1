/*
 * Ties the stored index, key and label of each audit enumeration together through the table macro
 * of EnumTable.h.
 */
#pragma once

#include "model/EnumTable.h"

// Enumerations of an audit. Stored in rows by index (EnumTable.h).

enum class BuildingType {
    // Stored as 0, with retail as 4 and other as 9; a value inserted before them would turn a
    // stored 4 into another building type.
    singleFamily,
    multiFamily,
    parkingLot,
    hospitality,
    retail,
    commercialOffice,
    educational,
    industrial,
    healthcare,
    other
};
enum class AuditStatus { draft, inProgress, completed };

// The rows follow the enumerators' order, and 10 is their number; a new value needs a row and a
// new count.
VORDA_ENUM_TABLE(BuildingType, 10, {BuildingType::singleFamily, "singleFamily", "Single Family"},
    {BuildingType::multiFamily, "multiFamily", "Multi-Family"},
    {BuildingType::parkingLot, "parkingLot", "Parking Lot"},
    {BuildingType::hospitality, "hospitality", "Hospitality"}, {BuildingType::retail, "retail", "Retail"},
    {BuildingType::commercialOffice, "commercialOffice", "Commercial Office"},
    {BuildingType::educational, "educational", "Educational"},
    {BuildingType::industrial, "industrial", "Industrial"},
    {BuildingType::healthcare, "healthcare", "Healthcare"}, {BuildingType::other, "other", "Other"});

// Stored 1 means inProgress, so this order is part of the row format too.
VORDA_ENUM_TABLE(AuditStatus, 3, {AuditStatus::draft, "draft", "Draft"},
    {AuditStatus::inProgress, "inProgress", "In Progress"},
    {AuditStatus::completed, "completed", "Completed"});
