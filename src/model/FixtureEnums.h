/*
 * Defines the value sets a Fixture is built from and, for each, a table giving every value a name,
 * a display label and, for three of them, a short code. A value travels as its position: LocalRow
 * reads an integer and turns it into the enumerator at that index, while enumLabel and enumCode
 * serve the texts shown to people. Enumerator order is therefore part of the stored data, and
 * inserting, removing or reordering values changes what existing rows mean. Each table lists its
 * values in the order of the enumeration, with their number as the second argument, so the two
 * have to be edited together.
 */
#pragma once

#include "model/EnumTable.h"

// Enumerations of fixtures; several are shared with the heads and floods of poles. Stored in rows by index
// (EnumTable.h).

enum class FixtureType {
    // Index 0, with other at 20. A value inserted after this one would shift the rest, so that a
    // stored 3, now recessedCan, would read as troffer1x4.
    troffer2x4,
    troffer2x2,
    troffer1x4,
    recessedCan,
    surfaceMount,
    pendant,
    sconce,
    wallPack,
    highBay,
    lowBay,
    stripLight,
    trackLight,
    undercabinet,
    exitSign,
    emergencyLight,
    bollard,
    floodLight,
    chandelier,
    vanity,
    coveLight,
    // Fixture::displayTitle treats this value specially: it shows customFixtureType, or "Custom"
    // when there is none, instead of the label "Other" from the table.
    other
};
// Supplies the first part of Fixture::shortCode, so its table needs a code as well as a label.
enum class LampTechnology {
    led,
    fluorescent,
    incandescent,
    halogen,
    hid,
    metalHalide,
    hps,
    mercuryVapor,
    cfl,
    other
};
// Its halogen is index 11 while LampTechnology::halogen is 3. The scoped enumerations keep the two
// apart in code, but a bare stored number does not tell which enumeration it belongs to.
enum class LampType {
    screwIn,
    pl,
    integrated,
    t8,
    t5,
    linearTube,
    plL,
    uBend,
    miniature,
    mr16,
    par,
    halogen,
    other
};
// Here other is the last index, 15, and also the value a new Fixture starts with, unlike LampType,
// whose starting value is integrated.
enum class LampBaseType {
    e26,
    e12,
    gu24,
    gu10,
    // The underscore stands where the label has a point, "GU5.3 (MR16)", because an identifier
    // cannot contain one.
    gu5_3,
    g13,
    g5,
    g24,
    gx24,
    g24d,
    g24q,
    gx23,
    gx32,
    mogul,
    biPin,
    other
};
// The index is not the length: 3 means 4 ft, but 4 means 8 ft. Fixture holds this as an optional,
// so a fixture can have no strip length at all, which differs from other.
enum class StripLightLength { ft1, ft2, ft3, ft4, ft8, other };
// The k prefix is needed because an identifier cannot begin with a digit. Stored numbers are
// positions, not kelvins: 4000K is stored as 4 and 5000K as 5.
enum class ColorTemperature { amber, k2700, k3000, k3500, k4000, k5000, k6500, other };
// Both pendant and the fixture type of that name exist, with different indexes: 7 here and 5 in
// FixtureType.
enum class MountingType {
    wall,
    ceiling,
    recessedDropCeiling,
    recessedDrywall,
    recessedConcrete,
    surfaceCeiling,
    surfaceWall,
    pendant,
    track,
    pole,
    ground,
    other
};
// A stored 8 is none, a real answer, and 9 is other. A NULL is neither: LocalRow::enumValue throws
// for it.
enum class ControlType {
    wallSwitch,
    bms,
    dimmer,
    timer,
    photocell,
    motionSensor,
    remote,
    smart,
    none,
    other
};
// "daylight" is also a global of the C time library; the scoped value cannot clash with it, but GCC's
// -Wshadow says so. MSVC warns on a GCC pragma, so only GCC and Clang see it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
// Fixture keeps a list of these. LocalRow::enumList reads such a list from comma-joined indexes,
// so "1,3" gives daylight and motionPir; renumbering would alter every piece of a stored list.
enum class SensorType { occupancy, daylight, vacancy, motionPir, motionMicrowave, audio, other };
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
// Same values and order as PoleVoltage, but a distinct type: a fixture's voltage is never a pole's.
enum class Voltage { v120, v208, v240, v277, v347, v480, v600, other };
// Both none (6) and other (7) are present, and a new Fixture starts with other, so none has to be
// set explicitly.
enum class ConduitType { mc, hardPipe, emt, flex, romex, exposed, none, other };
// Held as a list in Fixture, so one fixture can carry several of these at once, or none when the
// list is empty.
enum class TrofferSubtype { volumetric, centerBasket, prismatic, parabolic, other };
// The one enumeration here without an other value. Fixture wraps it in an optional, so "no
// orientation" is an empty optional and not an index.
enum class CanOrientation { horizontal, vertical };
// Shares the name exposed with ConduitType, but at index 6 instead of 5.
enum class MountingSurface { dropCeiling, drywall, concrete, wood, metal, plaster, exposed, other };

// Each row is the enumerator, its name as text, the label and the short code. For troffer2x4 the
// label "2x4 Troffer" opens displayTitle, while the code "2x4" is the second part of shortCode.
// The 21 has to grow with every value added.
VORDA_ENUM_TABLE(FixtureType, 21, {FixtureType::troffer2x4, "troffer2x4", "2x4 Troffer", "2x4"},
    {FixtureType::troffer2x2, "troffer2x2", "2x2 Troffer", "2x2"},
    {FixtureType::troffer1x4, "troffer1x4", "1x4 Troffer", "1x4"},
    {FixtureType::recessedCan, "recessedCan", "Recessed Can", "CAN"},
    {FixtureType::surfaceMount, "surfaceMount", "Surface Mount", "SFC"},
    {FixtureType::pendant, "pendant", "Pendant", "PND"}, {FixtureType::sconce, "sconce", "Sconce", "SCN"},
    {FixtureType::wallPack, "wallPack", "Wall Pack", "WPK"},
    {FixtureType::highBay, "highBay", "High Bay", "HB"}, {FixtureType::lowBay, "lowBay", "Low Bay", "LB"},
    {FixtureType::stripLight, "stripLight", "Strip Light", "STR"},
    {FixtureType::trackLight, "trackLight", "Track Light", "TRK"},
    {FixtureType::undercabinet, "undercabinet", "Under Cabinet", "UC"},
    {FixtureType::exitSign, "exitSign", "Exit Sign", "EXT"},
    {FixtureType::emergencyLight, "emergencyLight", "Emergency Light", "EMG"},
    {FixtureType::bollard, "bollard", "Bollard", "BOL"},
    {FixtureType::floodLight, "floodLight", "Flood Light", "FLD"},
    {FixtureType::chandelier, "chandelier", "Chandelier", "CHN"},
    {FixtureType::vanity, "vanity", "Vanity", "VAN"},
    {FixtureType::coveLight, "coveLight", "Cove Light", "COV"},
    {FixtureType::other, "other", "Other", "OTH"});

// For led and several others label and code are equal, but fluorescent shows as "Fluorescent" in a
// title and as "F" in a short code.
VORDA_ENUM_TABLE(LampTechnology, 10, {LampTechnology::led, "led", "LED", "LED"},
    {LampTechnology::fluorescent, "fluorescent", "Fluorescent", "F"},
    {LampTechnology::incandescent, "incandescent", "Incandescent", "INC"},
    {LampTechnology::halogen, "halogen", "Halogen", "HAL"}, {LampTechnology::hid, "hid", "HID", "HID"},
    {LampTechnology::metalHalide, "metalHalide", "Metal Halide", "MH"},
    {LampTechnology::hps, "hps", "HPS", "HPS"},
    {LampTechnology::mercuryVapor, "mercuryVapor", "Mercury Vapor", "MV"},
    {LampTechnology::cfl, "cfl", "CFL", "CFL"}, {LampTechnology::other, "other", "Other", "OTH"});

// From here on, rows without a fourth text have no short code; shortCode uses only the fixture
// type, lamp technology and colour temperature.
VORDA_ENUM_TABLE(LampType, 13, {LampType::screwIn, "screwIn", "Screw-in"}, {LampType::pl, "pl", "PL"},
    {LampType::integrated, "integrated", "Integrated"}, {LampType::t8, "t8", "T8 Fluorescent"},
    {LampType::t5, "t5", "T5 Fluorescent"}, {LampType::linearTube, "linearTube", "Linear Tube"},
    {LampType::plL, "plL", "PL-L"}, {LampType::uBend, "uBend", "U-Bend"},
    {LampType::miniature, "miniature", "Miniature"}, {LampType::mr16, "mr16", "MR16"},
    {LampType::par, "par", "PAR"}, {LampType::halogen, "halogen", "Halogen"},
    {LampType::other, "other", "Other"});

// Labels add hints in brackets, such as "E26 (Medium)", so a label can be reworded without
// touching the stored index, while the name repeats the enumerator.
VORDA_ENUM_TABLE(LampBaseType, 16, {LampBaseType::e26, "e26", "E26 (Medium)"},
    {LampBaseType::e12, "e12", "E12 (Candelabra)"}, {LampBaseType::gu24, "gu24", "GU24"},
    {LampBaseType::gu10, "gu10", "GU10"}, {LampBaseType::gu5_3, "gu5_3", "GU5.3 (MR16)"},
    {LampBaseType::g13, "g13", "G13 (T8/T12)"}, {LampBaseType::g5, "g5", "G5 (T5)"},
    {LampBaseType::g24, "g24", "G24"}, {LampBaseType::gx24, "gx24", "GX24 (4-pin)"},
    {LampBaseType::g24d, "g24d", "G24d (2-pin)"}, {LampBaseType::g24q, "g24q", "G24q (4-pin)"},
    {LampBaseType::gx23, "gx23", "GX23 (2-pin)"}, {LampBaseType::gx32, "gx32", "GX32 (Circular)"},
    {LampBaseType::mogul, "mogul", "Mogul (E39)"}, {LampBaseType::biPin, "biPin", "Bi-Pin"},
    {LampBaseType::other, "other", "Other"});

// Labels carry the unit, so index 4 appears as "8 ft".
VORDA_ENUM_TABLE(StripLightLength, 6, {StripLightLength::ft1, "ft1", "1 ft"},
    {StripLightLength::ft2, "ft2", "2 ft"}, {StripLightLength::ft3, "ft3", "3 ft"},
    {StripLightLength::ft4, "ft4", "4 ft"}, {StripLightLength::ft8, "ft8", "8 ft"},
    {StripLightLength::other, "other", "Other"});

// The code drops the last two zeros: 4000K becomes "40K", the final part of LED-2x4-2L-40K. Amber
// and other have no number and use letters.
VORDA_ENUM_TABLE(ColorTemperature, 8, {ColorTemperature::amber, "amber", "Amber", "AMB"},
    {ColorTemperature::k2700, "k2700", "2700K", "27K"}, {ColorTemperature::k3000, "k3000", "3000K", "30K"},
    {ColorTemperature::k3500, "k3500", "3500K", "35K"}, {ColorTemperature::k4000, "k4000", "4000K", "40K"},
    {ColorTemperature::k5000, "k5000", "5000K", "50K"}, {ColorTemperature::k6500, "k6500", "6500K", "65K"},
    {ColorTemperature::other, "other", "Other", "OTH"});

// Bracketed labels keep the three recessed and two surface variants distinguishable on screen.
VORDA_ENUM_TABLE(MountingType, 12, {MountingType::wall, "wall", "Wall"},
    {MountingType::ceiling, "ceiling", "Ceiling"},
    {MountingType::recessedDropCeiling, "recessedDropCeiling", "Recessed (Drop Ceiling)"},
    {MountingType::recessedDrywall, "recessedDrywall", "Recessed (Drywall)"},
    {MountingType::recessedConcrete, "recessedConcrete", "Recessed (Concrete)"},
    {MountingType::surfaceCeiling, "surfaceCeiling", "Surface (Ceiling)"},
    {MountingType::surfaceWall, "surfaceWall", "Surface (Wall)"},
    {MountingType::pendant, "pendant", "Pendant"}, {MountingType::track, "track", "Track"},
    {MountingType::pole, "pole", "Pole"}, {MountingType::ground, "ground", "Ground"},
    {MountingType::other, "other", "Other"});

// Ten rows for indexes 0 to 9, in the same order as the enumeration.
VORDA_ENUM_TABLE(ControlType, 10, {ControlType::wallSwitch, "wallSwitch", "Wall Switch"},
    {ControlType::bms, "bms", "BMS"}, {ControlType::dimmer, "dimmer", "Dimmer"},
    {ControlType::timer, "timer", "Timer"}, {ControlType::photocell, "photocell", "Photocell"},
    {ControlType::motionSensor, "motionSensor", "Motion Sensor"}, {ControlType::remote, "remote", "Remote"},
    {ControlType::smart, "smart", "Smart"}, {ControlType::none, "none", "None"},
    {ControlType::other, "other", "Other"});

// The two motion sensors differ only by the bracketed part of the label, so both parts are needed.
VORDA_ENUM_TABLE(SensorType, 7, {SensorType::occupancy, "occupancy", "Occupancy"},
    {SensorType::daylight, "daylight", "Daylight"}, {SensorType::vacancy, "vacancy", "Vacancy"},
    {SensorType::motionPir, "motionPir", "Motion (PIR)"},
    {SensorType::motionMicrowave, "motionMicrowave", "Motion (Microwave)"},
    {SensorType::audio, "audio", "Audio"}, {SensorType::other, "other", "Other"});

// Labels hold the number with its unit, while the stored value is the position: 277V is 3.
VORDA_ENUM_TABLE(Voltage, 8, {Voltage::v120, "v120", "120V"}, {Voltage::v208, "v208", "208V"},
    {Voltage::v240, "v240", "240V"}, {Voltage::v277, "v277", "277V"}, {Voltage::v347, "v347", "347V"},
    {Voltage::v480, "v480", "480V"}, {Voltage::v600, "v600", "600V"}, {Voltage::other, "other", "Other"});

// The label of mc is "MC Cable", longer than its name; code that compares texts must not mix the
// two.
VORDA_ENUM_TABLE(ConduitType, 8, {ConduitType::mc, "mc", "MC Cable"},
    {ConduitType::hardPipe, "hardPipe", "Hard Pipe"}, {ConduitType::emt, "emt", "EMT"},
    {ConduitType::flex, "flex", "Flex"}, {ConduitType::romex, "romex", "Romex"},
    {ConduitType::exposed, "exposed", "Exposed"}, {ConduitType::none, "none", "None"},
    {ConduitType::other, "other", "Other"});

// Five rows, indexes 0 to 4.
VORDA_ENUM_TABLE(TrofferSubtype, 5, {TrofferSubtype::volumetric, "volumetric", "Volumetric"},
    {TrofferSubtype::centerBasket, "centerBasket", "Center Basket"},
    {TrofferSubtype::prismatic, "prismatic", "Prismatic"},
    {TrofferSubtype::parabolic, "parabolic", "Parabolic"}, {TrofferSubtype::other, "other", "Other"});

// Two rows only; an index of 2 or more names no orientation.
VORDA_ENUM_TABLE(CanOrientation, 2, {CanOrientation::horizontal, "horizontal", "Horizontal"},
    {CanOrientation::vertical, "vertical", "Vertical"});

// Eight rows, with other last at index 7.
VORDA_ENUM_TABLE(MountingSurface, 8, {MountingSurface::dropCeiling, "dropCeiling", "Drop Ceiling"},
    {MountingSurface::drywall, "drywall", "Drywall"}, {MountingSurface::concrete, "concrete", "Concrete"},
    {MountingSurface::wood, "wood", "Wood"}, {MountingSurface::metal, "metal", "Metal"},
    {MountingSurface::plaster, "plaster", "Plaster"}, {MountingSurface::exposed, "exposed", "Exposed"},
    {MountingSurface::other, "other", "Other"});
