#include "support/BackendStandInSchema.h"

namespace standin {

namespace {

// Columns written as "name:type" with t text, i integer, n real, b boolean.
QList<ColumnDef> parseColumns(const char* text)
{
    QList<ColumnDef> columns;
    for (const QString& item : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // Text is the default, so a name without a suffix, or with an unknown one, becomes a text
        // column. "status:i" gives an integer column called status, and "name" a text column.
        ColumnType type = ColumnType::Text;
        if (parts.value(1) == QLatin1String("i"))
            type = ColumnType::Integer;
        else if (parts.value(1) == QLatin1String("n"))
            type = ColumnType::Real;
        else if (parts.value(1) == QLatin1String("b"))
            type = ColumnType::Boolean;
        columns.append(ColumnDef{parts.value(0), type});
    }
    return columns;
}

// The compiler joins adjacent literals without a separator, so each piece but the last must end in
// a space. Without it, "client_name" and "building_type:i" would fuse into one wrong column.
const char* kProjects
    = "id device_id creator_name creator_user_id name address city state postal_code client_name "
      "building_type:i building_sq_ft:i utility_company summary_notes status:i completed_at "
      "allow_team_editing:b is_collaboration_active:b active_collaboration_id created_at updated_at "
      "synced_at";

// Integer columns such as panel_voltage stand beside a text column with the custom_ prefix, so the
// two need different types.
const char* kAreas
    = "id project_id device_id name area_type:i floor description panel_voltage:i custom_panel_voltage "
      "panel_amperage:i custom_panel_amperage panel_phase:i has_surge_protection:b breakers "
      "panel_is_interior:b panel_notes panel_photo_urls photo_urls created_at updated_at synced_at";

// Unlike the other custom_ columns here, custom_strip_light_length is a real number, so filters
// and writes on it deal with a number and not with text.
const char* kFixtures
    = "id area_id pole_id device_id room_name fixture_type:i custom_fixture_type quantity:i "
      "strip_light_length:i "
      "custom_strip_light_length:n diameter can_orientation:i lamp_technology:i custom_lamp_technology "
      "lamp_type:i "
      "custom_lamp_type lamp_base_type:i custom_base_type lamps_per_fixture:i custom_lamps_per_fixture "
      "color_temperature:i custom_color_temp wattage:n mounting_type:i custom_mounting_type "
      "mounting_surface:i "
      "custom_mounting_surface mounting_height:n fixture_footprint control_type:i custom_control_type "
      "sensors "
      "has_emergency:b voltage:i custom_voltage conduit_type:i troffer_subtypes custom_troffer_subtype notes "
      "fixture_photo_url lamp_photo_url fixture_part_number lamp_part_number photo_urls created_at "
      "updated_at synced_at";

const char* kPoles
    = "id area_id device_id space_name material:i custom_material color:i custom_color shape:i custom_shape "
      "diameter:n "
      "width:n height:n fixture_mounting_height:n dimensions is_tapered:b bottom_circumference "
      "top_circumference "
      "bolt_circle heads_per_pole:i head_technology:i head_voltage:i custom_head_voltage head_wattage:n "
      "head_color_temp:i custom_head_color_temp head_fixture_type:i custom_head_fixture_type "
      "head_lamp_type:i "
      "custom_head_lamp_type head_lamp_base:i custom_head_lamp_base head_lamps_per_fixture:i "
      "custom_head_lamps_per_fixture head_control_type:i custom_head_control_type head_sensors "
      "head_conduit_type:i "
      "custom_head_conduit_type head_has_emergency:b head_fixture_footprint head_fixture_part_number "
      "head_fixture_photo_url pole_mounting_options custom_pole_mounting_option floods_per_pole:i "
      "flood_technology:i "
      "flood_voltage:i custom_flood_voltage flood_wattage:n flood_color_temp:i custom_flood_color_temp "
      "base_type:i "
      "custom_base_type base_height:n has_corrosion:b missing_handhole_cover:b missing_base_cover:b "
      "has_other_damage:b "
      "other_damage_description has_photocell:b photocell_individual:b quantity:i notes pole_photo_url "
      "lamp_photo_url "
      "pole_part_number lamp_part_number photo_urls created_at updated_at synced_at";

// A flood row refers to its pole through pole_id and has no area_id of its own.
const char* kPoleFloods = "id pole_id device_id technology:i voltage:i custom_voltage wattage:n color_temp:i "
                          "custom_color_temp notes created_at updated_at";

// No column has a type suffix, so all of them are text, uploaded_at included.
const char* kPhotos
    = "id storage_path project_id area_id asset_id asset_type device_id file_name uploaded_at";

} // namespace

// Finds a column by its exact, case-sensitive name, or returns null. The pointer refers to an
// element of this table's own list, so it must not outlive the table or a change to that list.
const ColumnDef* TableDef::column(const QString& columnName) const
{
    for (const ColumnDef& def : columns)
        if (def.name == columnName)
            return &def;
    return nullptr;
}

QString TableDef::baseName() const
{
    // The extra one skips the underscore that companyTables puts after the schema: with the schema
    // "c1", "c1_areas" is cut at 3 and gives "areas". Shared tables have no schema and keep their
    // full name.
    return companySchema.isEmpty() ? name : name.mid(companySchema.size() + 1);
}

QList<TableDef> sharedTables()
{
    QList<TableDef> tables;
    tables.append(TableDef{QStringLiteral("companies"),
        parseColumns("id name access_code database_schema is_active:b created_at billing_mode "
                     "prepaid_credits:i audit_rate:n"),
        {QStringLiteral("id")}, {{QStringLiteral("access_code")}}, true, {}});
    tables.append(TableDef{QStringLiteral("company_users"),
        parseColumns("id email company_id is_active:b is_company_admin:b access_type created_at"),
        {QStringLiteral("id")}, {}, true, {}});
    // The two columns form one group, so it is the pair that counts: one user may appear with
    // several devices. In companies, access_code is a group by itself.
    tables.append(TableDef{QStringLiteral("device_sessions"),
        parseColumns("id company_user_id device_id device_platform last_seen_at created_at"),
        {QStringLiteral("id")}, {{QStringLiteral("company_user_id"), QStringLiteral("device_id")}}, true,
        {}});
    tables.append(TableDef{QStringLiteral("user_project_access"),
        parseColumns("id company_user_id project_id created_at"), {QStringLiteral("id")},
        {{QStringLiteral("company_user_id"), QStringLiteral("project_id")}}, true, {}});
    return tables;
}

// Gives the tables of one company schema. The schema is stored in each definition as well as in
// its name, because baseName needs its length and the realtime read check compares it with the
// caller's.
QList<TableDef> companyTables(const QString& schema)
{
    const QString prefix = schema + QLatin1Char('_');
    // The lambda holds references to prefix and schema, which is fine as it is used only within
    // this call. It gives each table id as its key column and no further column groups.
    auto make = [&](const char* table, const char* columns) {
        return TableDef{
            prefix + QLatin1String(table), parseColumns(columns), {QStringLiteral("id")}, {}, false, schema};
    };
    return {make("projects", kProjects), make("areas", kAreas), make("fixtures", kFixtures),
        make("poles", kPoles), make("pole_floods", kPoleFloods),
        make("pole_templates",
            "id name pole_data created_by_id created_by_device created_by_name created_at synced_at"),
        make("fixture_templates",
            "id name fixture_data created_by_id created_by_device created_by_name created_at synced_at"),
        make("photos", kPhotos)};
}

} // namespace standin
