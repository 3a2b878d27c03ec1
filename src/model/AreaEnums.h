/*
 * Defines the kinds of area and the choices for a panel, and pairs each value with a name and, for
 * the panel ones, a display text. As rows hold the index, the order of the values is part of the
 * stored data: moving or removing one changes what existing rows mean. The number given to each
 * table equals its count of entries.
 */
#pragma once

#include "model/EnumTable.h"

// Enumerations of an area and of its electrical panel. Stored in rows by index (EnumTable.h).

enum class AreaType { interior, exterior, electricalPanel };
enum class PanelPhase { singlePhase, threePhase };
// v120 is stored as 0 and `other` as 8; a value inserted before `other` would take over the 8 in
// existing rows.
enum class PanelVoltage { v120, v120_240, v120_208, v240, v277_480, v480, v347_600, v600, other };
enum class PanelAmperage { a100, a125, a200, a225, a400, a600, a800, a1000, a1200, other };

VORDA_ENUM_TABLE(AreaType, 3, {AreaType::interior, "interior"}, {AreaType::exterior, "exterior"},
    {AreaType::electricalPanel, "electricalPanel"});

VORDA_ENUM_TABLE(PanelPhase, 2, {PanelPhase::singlePhase, "singlePhase", "Single Phase"},
    {PanelPhase::threePhase, "threePhase", "Three Phase"});

VORDA_ENUM_TABLE(PanelVoltage, 9, {PanelVoltage::v120, "v120", "120V"},
    {PanelVoltage::v120_240, "v120_240", "120/240V"}, {PanelVoltage::v120_208, "v120_208", "120/208V"},
    {PanelVoltage::v240, "v240", "240V"}, {PanelVoltage::v277_480, "v277_480", "277V/480V"},
    {PanelVoltage::v480, "v480", "480V"}, {PanelVoltage::v347_600, "v347_600", "347V/600V"},
    {PanelVoltage::v600, "v600", "600V"}, {PanelVoltage::other, "other", "Other"});

VORDA_ENUM_TABLE(PanelAmperage, 10, {PanelAmperage::a100, "a100", "100A"},
    {PanelAmperage::a125, "a125", "125A"}, {PanelAmperage::a200, "a200", "200A"},
    {PanelAmperage::a225, "a225", "225A"}, {PanelAmperage::a400, "a400", "400A"},
    {PanelAmperage::a600, "a600", "600A"}, {PanelAmperage::a800, "a800", "800A"},
    {PanelAmperage::a1000, "a1000", "1000A"}, {PanelAmperage::a1200, "a1200", "1200A"},
    {PanelAmperage::other, "other", "Other"});
