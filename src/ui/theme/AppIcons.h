/*
 * Gives the glyphs of the icon font names for use in the interface, and picks a glyph for a
 * building type, an audit status or an area type. The constants are plain code points, so a caller
 * turns one into text with AppFonts::iconText() and draws it in the icon font. The three functions
 * are constexpr switches over the model's enums that return these constants, so changing a
 * constant also changes each screen that gets it through them.
 */
#pragma once

// Code points of the bold icon font (AppFonts::icon), named by the role they play on the screens:
//   new PhosphorIcon(AppIcons::trash, 22, AppColors::gold, parent);
//   AppFonts::iconText(AppIcons::search)

#include "model/AreaEnums.h"
#include "model/ProjectEnums.h"

namespace AppIcons {

// No icon, where one is optional.
inline constexpr char32_t none = 0;

// Actions and navigation.
inline constexpr char32_t arrowLeft = 0xE058;
// The code points from here on lie in Unicode's private use area (U+E000 to U+F8FF), where they
// have a meaning only within one font. Drawn in the sans or mono family they would show a
// missing-glyph box or something unrelated.
inline constexpr char32_t arrowRight = 0xE06C;
inline constexpr char32_t caretDown = 0xE136;
inline constexpr char32_t caretLeft = 0xE138;
inline constexpr char32_t caretRight = 0xE13A;
inline constexpr char32_t caretUp = 0xE13C;
inline constexpr char32_t close = 0xE4F6;
inline constexpr char32_t plus = 0xE3D4;
inline constexpr char32_t check = 0xE182;
inline constexpr char32_t edit = 0xE3B4;
inline constexpr char32_t trash = 0xE4A6;
inline constexpr char32_t search = 0xE30C;
inline constexpr char32_t settings = 0xE272;
inline constexpr char32_t refresh = 0xE036;
inline constexpr char32_t signIn = 0xE428;
inline constexpr char32_t play = 0xE3D0;
inline constexpr char32_t stop = 0xE46C;

// States and notices.
inline constexpr char32_t warning = 0xE4E0;
inline constexpr char32_t warningCircle = 0xE4E2;
inline constexpr char32_t info = 0xE2CE;
inline constexpr char32_t lock = 0xE2FA;
inline constexpr char32_t lockSimple = 0xE308;
// Serves two roles: a completed audit in auditStatus() and the idle state on the sync card.
inline constexpr char32_t checkCircle = 0xE184;
// Also stands for an audit in progress, besides the "Last Sync" row.
inline constexpr char32_t clock = 0xE19A;
inline constexpr char32_t circle = 0xE18A;
// The sync card's fallback for a status it does not know; the variants below are the specific
// states.
inline constexpr char32_t cloud = 0xE1AA;
inline constexpr char32_t cloudCheck = 0xE1B0;
inline constexpr char32_t cloudSyncing = 0xE094;
inline constexpr char32_t cloudError = 0xEA96;
inline constexpr char32_t cloudOffline = 0xE1B6;

// People and collaboration.
inline constexpr char32_t team = 0xE68E;
inline constexpr char32_t person = 0xE4C2;
inline constexpr char32_t eye = 0xE220;
inline constexpr char32_t broadcast = 0xE0F2;

// Accounts and this device.
inline constexpr char32_t envelope = 0xE218;
inline constexpr char32_t eyeSlash = 0xE224;
inline constexpr char32_t key = 0xE2D6;
inline constexpr char32_t lockKey = 0xE2FE;
inline constexpr char32_t shieldCheck = 0xE40C;
inline constexpr char32_t signOut = 0xE42A;
inline constexpr char32_t plugs = 0xEB56;
inline constexpr char32_t plugsConnected = 0xEB5A;
inline constexpr char32_t desktop = 0xE560;
inline constexpr char32_t fingerprint = 0xE23E;
inline constexpr char32_t arrowSquareOut = 0xE5DE;

// Things of an audit.
inline constexpr char32_t mapPin = 0xE316;
inline constexpr char32_t calendar = 0xE10A;
inline constexpr char32_t clipboard = 0xE198;
inline constexpr char32_t folderOpen = 0xE256;
inline constexpr char32_t notes = 0xE34C;
// The same glyph as notes under a second name, so either role can get another icon without
// touching the other's callers.
inline constexpr char32_t draft = 0xE34C;
inline constexpr char32_t tag = 0xE478;
inline constexpr char32_t templates = 0xE23A;
inline constexpr char32_t image = 0xE2CA;
inline constexpr char32_t imageBroken = 0xE7A8;
inline constexpr char32_t imageOff = 0xE23C; // a file with a cross: a local photo that cannot be decoded
inline constexpr char32_t camera = 0xE10E;
inline constexpr char32_t cameraRotate = 0xE7A4;
inline constexpr char32_t lightning = 0xE2DE;
inline constexpr char32_t ruler = 0xE6B8;
inline constexpr char32_t squares = 0xE464;
inline constexpr char32_t sparkle = 0xE6A2;
inline constexpr char32_t mapTrifold = 0xE31A;
inline constexpr char32_t lamp = 0xE638;
inline constexpr char32_t columnsPlusRight = 0xE542;
inline constexpr char32_t door = 0xE61C;
inline constexpr char32_t tree = 0xE6DA;
inline constexpr char32_t fixture = 0xE2DC;
// The same glyph as lamp; the two cannot be told apart on screen by the icon alone.
inline constexpr char32_t pole = 0xE638;
inline constexpr char32_t copy = 0xE1CA;
inline constexpr char32_t globe = 0xE288;
inline constexpr char32_t images = 0xE836;
// Where a template lives, and moving it there.
inline constexpr char32_t deviceMobile = 0xE1E0;
// Used for the sync card's "Pending Changes" row as well, so a new glyph here shows up there too.
inline constexpr char32_t cloudUpload = 0xE1AE;
inline constexpr char32_t cloudDownload = 0xE1AC;

// Buildings.
inline constexpr char32_t house = 0xE2C2;
inline constexpr char32_t building = 0xE100;
inline constexpr char32_t buildings = 0xE102;
inline constexpr char32_t buildingOffice = 0xE0FF;
inline constexpr char32_t factory = 0xE760;
inline constexpr char32_t storefront = 0xE470;
inline constexpr char32_t warehouse = 0xECD4;
inline constexpr char32_t briefcase = 0xE0EE;
inline constexpr char32_t car = 0xE114;
inline constexpr char32_t bed = 0xE0CC;
inline constexpr char32_t graduationCap = 0xE62C;
inline constexpr char32_t firstAidKit = 0xE570;
inline constexpr char32_t dotsThree = 0xE204;

// The glyph of a building type in the audit form and on the audit screen.
constexpr char32_t buildingType(BuildingType type)
{
    // The switch names each case and has no default, so a compiler can point out a building type
    // added to the enum without a glyph here.
    switch (type) {
    case BuildingType::singleFamily:
        return house;
    case BuildingType::multiFamily:
        // The plural glyph, not building, which differs from it by 2 in the code point.
        return buildings;
    case BuildingType::parkingLot:
        return car;
    case BuildingType::hospitality:
        return bed;
    case BuildingType::retail:
        return storefront;
    case BuildingType::commercialOffice:
        return buildingOffice;
    case BuildingType::educational:
        return graduationCap;
    case BuildingType::industrial:
        return factory;
    case BuildingType::healthcare:
        return firstAidKit;
    case BuildingType::other:
        return dotsThree;
    }
    // Reached only when the value matches no enumerator, such as a number cast to the enum. It
    // then looks like BuildingType::other, and the function returns a drawable glyph on every
    // path.
    return dotsThree;
}

constexpr char32_t auditStatus(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        // The unqualified name is the icon constant above; the enumerator of the same name needs
        // its AuditStatus prefix, so the two do not clash.
        return draft;
    case AuditStatus::inProgress:
        return clock;
    case AuditStatus::completed:
        return checkCircle;
    }
    // An unknown status is drawn as a draft, not as finished work.
    return draft;
}

// Follows the same pattern as the two functions above, with the interior's door as the fallback
// for a value outside the enum.
constexpr char32_t areaType(AreaType type)
{
    switch (type) {
    case AreaType::interior:
        return door;
    case AreaType::exterior:
        return tree;
    case AreaType::electricalPanel:
        return lightning;
    }
    return door;
}

} // namespace AppIcons
