/*
 * Defines the choices a pole's fields can take and pairs each with its texts through
 * VORDA_ENUM_TABLE. Because rows hold the index, the order of the enumerators is part of the
 * stored data: moving, removing or inserting one changes what existing rows mean. Each enum and
 * its table have to be changed together, including the count given to the macro.
 */
#pragma once

#include "model/EnumTable.h"

// Enumerations of poles. Stored in rows by index (EnumTable.h).

enum class PoleMaterial { aluminum, steel, concrete, fiberglass, wood, other };
// The index follows the position: bronze is 0 and other is 6. A colour inserted before other would
// take over 6, and rows stored as other would then read as that colour.
enum class PoleColor { bronze, black, white, gray, green, silver, other };
enum class PoleShape { round, square, other };
enum class PoleBaseType { directBurial, concreteBase, anchorBase, breakaway, other };
enum class PoleLightTechnology { led, hid, metalHalide, hps, mercuryVapor, other };
// The "v" is there because a C++ name cannot begin with a digit; the label, such as "277V", is
// what carries the plain voltage.
enum class PoleVoltage { v120, v208, v240, v277, v347, v480, v600, other };
enum class PoleMountingOption { straightArm, knuckle, tenon, bullhorn, slipFitter, yoke, other };

// The fourth text is the short code that Pole::shortCode puts after "P". Tables whose enums have
// no part in that code leave it out.
VORDA_ENUM_TABLE(PoleMaterial, 6, {PoleMaterial::aluminum, "aluminum", "Aluminum", "AL"},
    {PoleMaterial::steel, "steel", "Steel", "STL"}, {PoleMaterial::concrete, "concrete", "Concrete", "CON"},
    {PoleMaterial::fiberglass, "fiberglass", "Fiberglass", "FG"}, {PoleMaterial::wood, "wood", "Wood", "WD"},
    {PoleMaterial::other, "other", "Other", "OTH"});

VORDA_ENUM_TABLE(PoleColor, 7, {PoleColor::bronze, "bronze", "Bronze"}, {PoleColor::black, "black", "Black"},
    {PoleColor::white, "white", "White"}, {PoleColor::gray, "gray", "Gray"},
    {PoleColor::green, "green", "Green"}, {PoleColor::silver, "silver", "Silver"},
    {PoleColor::other, "other", "Other"});

VORDA_ENUM_TABLE(PoleShape, 3, {PoleShape::round, "round", "Round"}, {PoleShape::square, "square", "Square"},
    {PoleShape::other, "other", "Other"});

VORDA_ENUM_TABLE(PoleBaseType, 5, {PoleBaseType::directBurial, "directBurial", "Direct Burial"},
    {PoleBaseType::concreteBase, "concreteBase", "Concrete Base"},
    {PoleBaseType::anchorBase, "anchorBase", "Anchor Base"},
    {PoleBaseType::breakaway, "breakaway", "Breakaway"}, {PoleBaseType::other, "other", "Other"});

// These codes end the short code of a pole. "OTH" is also a material code, so only its position
// tells the two apart: "P-OTH-1H-OTH" has both.
VORDA_ENUM_TABLE(PoleLightTechnology, 6, {PoleLightTechnology::led, "led", "LED", "LED"},
    {PoleLightTechnology::hid, "hid", "HID", "HID"},
    {PoleLightTechnology::metalHalide, "metalHalide", "Metal Halide", "MH"},
    {PoleLightTechnology::hps, "hps", "HPS", "HPS"},
    {PoleLightTechnology::mercuryVapor, "mercuryVapor", "Mercury Vapor", "MV"},
    {PoleLightTechnology::other, "other", "Other", "OTH"});

VORDA_ENUM_TABLE(PoleVoltage, 8, {PoleVoltage::v120, "v120", "120V"}, {PoleVoltage::v208, "v208", "208V"},
    {PoleVoltage::v240, "v240", "240V"}, {PoleVoltage::v277, "v277", "277V"},
    {PoleVoltage::v347, "v347", "347V"}, {PoleVoltage::v480, "v480", "480V"},
    {PoleVoltage::v600, "v600", "600V"}, {PoleVoltage::other, "other", "Other"});

VORDA_ENUM_TABLE(PoleMountingOption, 7, {PoleMountingOption::straightArm, "straightArm", "Straight Arm"},
    {PoleMountingOption::knuckle, "knuckle", "Knuckle"}, {PoleMountingOption::tenon, "tenon", "Tenon"},
    {PoleMountingOption::bullhorn, "bullhorn", "Bullhorn"},
    {PoleMountingOption::slipFitter, "slipFitter", "Slip-fitter"}, {PoleMountingOption::yoke, "yoke", "Yoke"},
    {PoleMountingOption::other, "other", "Other"});
