/*
 * Maps names and model enums to code points of the icon font, all at compile time. The three
 * functions take an enum value and return either a named constant or a code point written in
 * place. Their switches have no default branch, so a compiler with switch warnings can point out
 * an enumerator that was added without an icon. The return after each switch answers for values
 * outside the enumerators, such as a number cast to the enum.
 */
#pragma once

#include "model/AreaEnums.h"
#include "model/ProjectEnums.h"

// Code points of the bold icon font used by the audit screen and the audit form.
namespace ProjectIcons {

inline constexpr char32_t mapPin = 0xE316;
inline constexpr char32_t buildings = 0xE102;
inline constexpr char32_t calendar = 0xE10A;
inline constexpr char32_t caretDown = 0xE136;
inline constexpr char32_t caretUp = 0xE13C;
// Another code point than HomeStyle::Icon::lock (0xE2FA), so the two constants are not
// interchangeable.
inline constexpr char32_t lock = 0xE308;
inline constexpr char32_t team = 0xE68E;
inline constexpr char32_t plus = 0xE3D4;
inline constexpr char32_t check = 0xE182;
inline constexpr char32_t close = 0xE4F6;
inline constexpr char32_t lightning = 0xE2DE;
inline constexpr char32_t ruler = 0xE6B8;
inline constexpr char32_t user = 0xE4C2;
inline constexpr char32_t notes = 0xE34C;
inline constexpr char32_t edit = 0xE3B4;
inline constexpr char32_t templates = 0xE23A;
inline constexpr char32_t cloud = 0xE1AA;
inline constexpr char32_t eye = 0xE220;
inline constexpr char32_t trash = 0xE4A6;
inline constexpr char32_t squares = 0xE464;
inline constexpr char32_t sparkle = 0xE6A2;
inline constexpr char32_t checkCircle = 0xE184;
inline constexpr char32_t clock = 0xE19A;
// Same glyph as notes; the separate name lets the draft status change its icon alone.
inline constexpr char32_t draft = 0xE34C;
inline constexpr char32_t tag = 0xE478;

constexpr char32_t buildingType(BuildingType type)
{
    switch (type) {
    case BuildingType::singleFamily:
        return 0xE2C2;
    case BuildingType::multiFamily:
        return 0xE102;
    case BuildingType::parkingLot:
        return 0xE114;
    case BuildingType::hospitality:
        return 0xE0CC;
    case BuildingType::retail:
        return 0xE470;
    case BuildingType::commercialOffice:
        return 0xE0FF;
    case BuildingType::educational:
        return 0xE62C;
    case BuildingType::industrial:
        return 0xE760;
    case BuildingType::healthcare:
        return 0xE570;
    case BuildingType::other:
        return 0xE204;
    }
    // An unknown value looks the same as BuildingType::other.
    return 0xE204;
}

constexpr char32_t auditStatus(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return draft;
    case AuditStatus::inProgress:
        return clock;
    case AuditStatus::completed:
        return checkCircle;
    }
    // An unknown status is shown as a draft.
    return draft;
}

constexpr char32_t areaType(AreaType type)
{
    switch (type) {
    case AreaType::interior:
        return 0xE61C; // door
    case AreaType::exterior:
        return 0xE6DA; // tree
    case AreaType::electricalPanel:
        return lightning;
    }
    // An unknown area type gets the interior icon.
    return 0xE61C;
}

} // namespace ProjectIcons
